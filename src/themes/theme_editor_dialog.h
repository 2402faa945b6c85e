// ThemeEditorDialog: edits the custom theme with a live preview.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

#include "settings/json.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ThemeEditorDialog : public QDialog {
    Q_OBJECT

public:
    // Called with the gathered record, whether the combo shows "Light", and
    // whether the call comes from Save.
    using ApplyCallback =
        std::function<void(const json &record, bool preview_mode_light, bool save)>;

    // One editable key: the key, its label (without ":") and its widgets.
    struct Field {
        const char *key;
        QString label;
        QLineEdit *hex = nullptr;
        QLabel *preview = nullptr;
    };

    explicit ThemeEditorDialog(QWidget *parent = nullptr, ApplyCallback apply_callback = nullptr,
                               bool preview_mode_light = true);

    // The twelve editable keys in row order, with their labels.
    static const std::vector<std::pair<const char *, const char *>> &fields();

    static bool _is_valid_hex(const QString &text);
    static QString _normalize_hex(const QString &text, const QString &fallback);

    void _load_sources();
    void _load_custom_into_ui();
    json _gather_custom_from_ui() const;
    void _on_field_changed();
    void _on_preview_mode_changed(int index);
    void _on_reset();
    void _on_apply_and_save();

    ApplyCallback apply_callback;
    bool preview_mode_light = true;
    json builtins;
    json custom;
    std::vector<Field> light_fields;
    std::vector<Field> dark_fields;
    QComboBox *preview_mode_combo = nullptr;
    QPushButton *reset_btn = nullptr;
    QPushButton *apply_btn = nullptr;
    QPushButton *close_btn = nullptr;
    QGroupBox *light_group = nullptr;
    QGroupBox *dark_group = nullptr;
    QGridLayout *light_layout = nullptr;
    QGridLayout *dark_layout = nullptr;

private:
    void build();
    void make_row(std::vector<Field> &group, QGridLayout *layout, const char *mode, int row,
                  const char *key, const QString &label);
    void open_picker(QLineEdit *hex, const QString &label);
    void on_text_change(QLabel *swatch, const QString &text);
    bool combo_shows_light() const;
};
