// ThemeEditorDialog: edits the custom theme with a live preview.
#include "themes/theme_editor_dialog.h"

#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/custom_confirm.h"
#include "dialogs/fonts.h"
#include "dialogs/message_box.h"
#include "themes/hex_colour.h"
#include "themes/theme_catalogue.h"

namespace {

const QString SWATCH_BORDER = QStringLiteral("border:1px solid #888;");

QFont dialog_font() { return base_font(); }

// The custom theme file could not be written; the theme stays in use.
void show_save_failed(QWidget *parent, const QString &error)
{
    show_message(
        parent, QCoreApplication::translate("ThemeEditorDialog", "Save Failed"),
        QCoreApplication::translate("ThemeEditorDialog", "Could not save the custom theme:\n")
            + error,
        QMessageBox::Warning);
}

// Only colour text reaches the style sheet: anything else would break it.
QString swatch_style(const QString &colour)
{
    // Text that is_valid_hex rejects gives the border alone, so the swatch shows no fill rather
    // than handing arbitrary text to the style sheet.
    if (!is_valid_hex(colour))
        return SWATCH_BORDER;
    return QStringLiteral("background: ") + colour + QStringLiteral("; ") + SWATCH_BORDER;
}

// A colour swatch that reports presses of any mouse button.
class Swatch : public QLabel {
public:
    // Empty until make_row sets it; a press is still accepted when no callback is set.
    std::function<void()> on_press;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting consumes the press so it does not travel on to the parent widget; every mouse
        // button opens the picker.
        event->accept();
        if (on_press)
            on_press();
    }
};

QString standard_value(bool dark, const char *key)
{
    // Standard's value for the key in the given mode; the fallback wherever the custom record has
    // no usable value, both when filling the fields and when gathering them.
    return qstr(BUILTIN_THEMES["standard"][dark ? "dark" : "light"][key].get<std::string>());
}

// The source's value for the key as text, or a null string when it has none.
QString stored_value(const json &source, const char *mode, const char *key)
{
    // Each level is checked in turn (object, then mode map, then string value), so a malformed
    // custom file yields a null string instead of reaching get.
    if (!source.is_object())
        return QString();
    const auto map = source.find(mode);
    if (map == source.end() || !map->is_object())
        return QString();
    const auto value = map->find(key);
    if (value == map->end() || !value->is_string())
        return QString();
    return qstr(value->get<std::string>());
}

}  // namespace

const std::vector<std::pair<const char *, const char *>> &ThemeEditorDialog::fields()
{
    // Built once as a function-local static; labels are only marked with QT_TR_NOOP here and
    // translated by tr() in build. The list holds twelve keys, so a gathered record carries twelve
    // of the thirteen catalogue keys.
    static const std::vector<std::pair<const char *, const char *>> list = {
        {"pane", QT_TR_NOOP("Pane / Surface")},
        {"main_1", QT_TR_NOOP("Main Panel 1")},
        {"main_2", QT_TR_NOOP("Main Panel 2")},
        {"text", QT_TR_NOOP("Primary Text")},
        {"text_area_bg", QT_TR_NOOP("Text Area Background")},
        {"line_number_bg", QT_TR_NOOP("Line Number Background")},
        {"line_number_text", QT_TR_NOOP("Line Number Text")},
        {"sidebar_bg", QT_TR_NOOP("Sidebar Background")},
        {"sidebar_header", QT_TR_NOOP("Sidebar Header")},
        {"button_bg", QT_TR_NOOP("Button/Tab Background")},
        {"button_border", QT_TR_NOOP("Button Border")},
        {"accent", QT_TR_NOOP("Accent / Highlight")},
    };
    return list;
}

// The flag picks the combo's starting entry; build() also reads the custom theme file, so
// constructing the dialog touches the disk.
ThemeEditorDialog::ThemeEditorDialog(QWidget *parent, ApplyCallback callback,
                                     bool preview_mode_light)
    : QDialog(parent), apply_callback(std::move(callback)), preview_mode_light(preview_mode_light)
{
    build();
}

void ThemeEditorDialog::build()
{
    setWindowTitle(tr("Theme Editor"));
    resize(720, 520);
    setFont(dialog_font());

    auto *main_layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(8, 8, 8, 8);
    top->setSpacing(10);
    top->addWidget(new QLabel(tr("Theme:")));
    top->addWidget(new QLabel(tr("Custom")), 1);
    preview_mode_combo = new QComboBox;
    preview_mode_combo->setObjectName(QStringLiteral("preview_mode_combo"));
    preview_mode_combo->setMinimumWidth(120);
    preview_mode_combo->addItems({tr("Light"), tr("Dark")});
    preview_mode_combo->setCurrentIndex(preview_mode_light ? 0 : 1);
    top->addWidget(preview_mode_combo);
    main_layout->addLayout(top);

    auto *columns = new QHBoxLayout;
    light_group = new QGroupBox(tr("Light Mode"));
    light_group->setObjectName(QStringLiteral("light_group"));
    dark_group = new QGroupBox(tr("Dark Mode"));
    dark_group->setObjectName(QStringLiteral("dark_group"));
    light_layout = new QGridLayout(light_group);
    dark_layout = new QGridLayout(dark_group);
    columns->addWidget(light_group, 1);
    columns->addWidget(dark_group, 1);
    main_layout->addLayout(columns);

    int row = 0;
    // The row counter restarts for each column, so a key sits on the same row in both groups;
    // make_row appends to light_fields and dark_fields in fields() order, which the loaders rely
    // on.
    for (const auto &[key, label] : fields())
        make_row(light_fields, light_layout, "light", row++, key, tr(label));
    row = 0;
    for (const auto &[key, label] : fields())
        make_row(dark_fields, dark_layout, "dark", row++, key, tr(label));

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->addStretch();
    reset_btn = new QPushButton(tr("Reset"));
    reset_btn->setObjectName(QStringLiteral("reset_btn"));
    apply_btn = new QPushButton(tr("Save"));
    apply_btn->setObjectName(QStringLiteral("apply_btn"));
    close_btn = new QPushButton(tr("Close"));
    close_btn->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(reset_btn);
    bottom->addWidget(apply_btn);
    bottom->addWidget(close_btn);
    main_layout->addLayout(bottom);

    // Connected only now so that setting the initial index previews nothing.
    connect(preview_mode_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { _on_preview_mode_changed(index); });
    connect(reset_btn, &QPushButton::clicked, this, [this] { _on_reset(); });
    connect(apply_btn, &QPushButton::clicked, this, [this] { _on_apply_and_save(); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);

    // The sources must exist before the fields are filled; filling sets each field's text, and
    // every text that actually changes fires the apply callback, so previews already run during
    // construction, before exec.
    _load_sources();
    _load_custom_into_ui();
}

void ThemeEditorDialog::make_row(std::vector<Field> &group, QGridLayout *layout, const char *mode,
                                 int row, const char *key, const QString &label)
{
    // For mode "light" and key "pane" this gives "light_pane", and the swatch becomes
    // "light_pane_swatch".
    const QString name = QLatin1String(mode) + QLatin1Char('_') + QLatin1String(key);
    layout->addWidget(new QLabel(label + QLatin1Char(':')), row, 0);

    auto *hex = new QLineEdit;
    hex->setObjectName(name);
    layout->addWidget(hex, row, 1);

    auto *swatch = new Swatch;
    swatch->setObjectName(name + QStringLiteral("_swatch"));
    swatch->setFixedSize(22, 22);
    swatch->setStyleSheet(SWATCH_BORDER);
    // The picker writes into this row's line edit; the label is passed without its colon for the
    // picker's title.
    swatch->on_press = [this, hex, label] { open_picker(hex, label); };
    layout->addWidget(swatch, row, 2);

    // Every keystroke restyles the swatch and regathers and previews the whole record, including
    // partial text that is not yet a colour.
    connect(hex, &QLineEdit::textChanged, this,
            [this, swatch](const QString &text) { on_text_change(swatch, text); });

    // Field keeps non-owning pointers; the widgets belong to the group box through its layout, and
    // key points into the static list from fields().
    group.push_back(Field{key, label, hex, swatch});
}

void ThemeEditorDialog::open_picker(QLineEdit *hex, const QString &label)
{
    // Empty text starts the picker at white.
    QString initial = hex->text().trimmed();
    if (initial.isEmpty())
        initial = QStringLiteral("#ffffff");
    const QColor chosen =
        QColorDialog::getColor(QColor(initial), this, tr("Choose color for ") + label);
    // A cancelled picker returns an invalid colour and leaves the text alone; a chosen one is
    // written as #rrggbb, which fires the change handler and previews.
    if (chosen.isValid())
        hex->setText(chosen.name());
}

void ThemeEditorDialog::on_text_change(QLabel *swatch, const QString &text)
{
    swatch->setStyleSheet(text.isEmpty() ? SWATCH_BORDER : swatch_style(text));
    _on_field_changed();
}

bool ThemeEditorDialog::_is_valid_hex(const QString &text) { return is_valid_hex(text); }

QString ThemeEditorDialog::_normalize_hex(const QString &text, const QString &fallback)
{
    return normalize_hex(text, fallback);
}

void ThemeEditorDialog::_load_sources()
{
    builtins = BUILTIN_THEMES;
    // Returns the default record, already written, when the file is missing or unusable.
    custom = load_or_create_custom_theme();
}

void ThemeEditorDialog::_load_custom_into_ui()
{
    // Filling a field previews through its change handler, which replaces
    // `custom`; read from a copy taken before the first field changes.
    const json source = (custom.is_null() || custom.empty()) ? BUILTIN_THEMES["standard"] : custom;
    for (const bool dark : {false, true}) {
        const char *mode = dark ? "dark" : "light";
        for (Field &field : dark ? dark_fields : light_fields) {
            QString value = stored_value(source, mode, field.key);
            // A key missing from the source, or not text there, takes Standard's value for that
            // mode.
            if (value.isNull())
                value = standard_value(dark, field.key);
            field.hex->setText(value);
            // Set directly because setText fires no change signal when the text is already equal,
            // which would leave the swatch unstyled.
            field.preview->setStyleSheet(swatch_style(value));
        }
    }
}

json ThemeEditorDialog::_gather_custom_from_ui() const
{
    // A fresh record with name "custom" and both maps; every field is trimmed and passed through
    // _normalize_hex with Standard's value for that key and mode as the fallback.
    json record = json::object();
    record["name"] = "custom";
    record["light"] = json::object();
    record["dark"] = json::object();
    for (const bool dark : {false, true}) {
        json &map = record[dark ? "dark" : "light"];
        for (const Field &field : dark ? dark_fields : light_fields) {
            map[field.key] =
                sstr(_normalize_hex(field.hex->text().trimmed(), standard_value(dark, field.key)));
        }
    }
    return record;
}

bool ThemeEditorDialog::combo_shows_light() const
{
    // Index 0 is "Light", the first item added in build.
    return preview_mode_combo->currentIndex() == 0;
}

void ThemeEditorDialog::_on_field_changed()
{
    // Every change replaces custom and only previews (save is false); nothing is written to disk
    // here.
    custom = _gather_custom_from_ui();
    if (apply_callback)
        apply_callback(custom, combo_shows_light(), false);
}

void ThemeEditorDialog::_on_preview_mode_changed(int)
{
    // Rewrites each field from custom, which the last change left equal to the gathered fields,
    // then previews once in the newly chosen mode.
    _load_custom_into_ui();
    _on_field_changed();
}

void ThemeEditorDialog::_on_reset()
{
    const QString answer = custom_confirm(this, tr("Reset Custom"),
                                          tr("Reset Custom theme to Standard defaults?"), false);
    // Any answer other than "yes", closing the prompt included, leaves the theme and fields
    // untouched.
    if (answer != QLatin1String("yes"))
        return;
    custom = default_custom_theme();
    QString error;
    // The default is written at once; a failed write is reported, but the fields are still reset
    // and previewed.
    if (!save_custom_theme(custom, &error))
        show_save_failed(this, error);
    _load_custom_into_ui();
    // An explicit preview follows because refilling the fields only fires the callback for texts
    // that changed.
    if (apply_callback)
        apply_callback(custom, combo_shows_light(), false);
}

void ThemeEditorDialog::_on_apply_and_save()
{
    const json record = _gather_custom_from_ui();
    QString error;
    // custom and the callback take the record whether or not the write succeeded, so the window
    // adopts it either way; the window side writes its completed copy again.
    const bool saved = save_custom_theme(record, &error);
    custom = record;
    if (apply_callback)
        apply_callback(record, combo_shows_light(), true);

    // The guard turns null if the dialog is destroyed while the message is shown, so accept() runs
    // only on a live dialog.
    QPointer<ThemeEditorDialog> self(this);
    if (saved)
        show_message(this, tr("Saved"), tr("Custom theme saved and applied."),
                     QMessageBox::Information);
    else
        show_save_failed(this, error);
    if (self)
        accept();
}
