// FindReplacePanel: the one-row find/replace bar acting on the current tab.
#include "editor/find_replace_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include "app/simple_editor.h"
#include "dialogs/message_box.h"
#include "editor/code_editor.h"
#include "editor/find_match.h"

namespace {

void show_not_found(QWidget *parent, const QString &needle)
{
    show_message(parent, QStringLiteral("Not Found"),
                 QStringLiteral("'%1' not found in document.").arg(needle));
}

}  // namespace

FindReplacePanel::FindReplacePanel(SimpleEditor *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    hide();
    parent_editor_getter = [parent]() -> CodeEditor * {
        return parent ? parent->current_editor() : nullptr;
    };
    setFixedHeight(60);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);

    find_input = new QLineEdit;
    find_input->setObjectName(QStringLiteral("find_input"));
    find_input->setPlaceholderText(QStringLiteral("Find"));
    replace_input = new QLineEdit;
    replace_input->setObjectName(QStringLiteral("replace_input"));
    replace_input->setPlaceholderText(QStringLiteral("Replace"));
    match_case_chk = new QCheckBox(QStringLiteral("Match Case"));
    match_case_chk->setObjectName(QStringLiteral("match_case_chk"));
    match_case_chk->setChecked(false);
    find_btn = new QPushButton(QStringLiteral("Find"));
    find_btn->setObjectName(QStringLiteral("find_btn"));
    replace_btn = new QPushButton(QStringLiteral("Replace"));
    replace_btn->setObjectName(QStringLiteral("replace_btn"));
    replace_all_btn = new QPushButton(QStringLiteral("Replace All"));
    replace_all_btn->setObjectName(QStringLiteral("replace_all_btn"));
    close_btn = new QPushButton(QStringLiteral("Close"));
    close_btn->setObjectName(QStringLiteral("close_btn"));

    for (QPushButton *button : {find_btn, replace_btn, replace_all_btn, close_btn}) {
        button->setFixedHeight(40);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    auto *icon = new QLabel(QStringLiteral("\U0001F50E"));
    icon->setObjectName(QStringLiteral("find_icon"));
    layout->addWidget(icon);
    layout->addWidget(find_input, 1);
    layout->addWidget(replace_input, 1);
    layout->addWidget(match_case_chk);
    layout->addWidget(find_btn);
    layout->addWidget(replace_btn);
    layout->addWidget(replace_all_btn);
    layout->addWidget(close_btn);

    connect(find_btn, &QPushButton::clicked, this, [this] { find_next(); });
    connect(replace_btn, &QPushButton::clicked, this, [this] { replace_one(); });
    connect(replace_all_btn, &QPushButton::clicked, this, [this] { replace_all(); });
    connect(close_btn, &QPushButton::clicked, this, [this] { hide(); });
    connect(find_input, &QLineEdit::returnPressed, this, [this] { find_next(); });
}

void FindReplacePanel::show_for_editor(bool focus)
{
    show();
    if (focus) {
        find_input->setFocus(Qt::ShortcutFocusReason);
        find_input->selectAll();
    }
}

CodeEditor *FindReplacePanel::_get_editor() const
{
    return parent_editor_getter ? parent_editor_getter() : nullptr;
}

bool FindReplacePanel::find_next()
{
    CodeEditor *editor = _get_editor();
    if (!editor)
        return false;
    const QString needle = find_input->text();
    if (needle.isEmpty())
        return false;

    if (match_case_chk->isChecked()) {
        // The editor's own search: forward from the selection, no wrap.
        if (editor->find(needle, QTextDocument::FindCaseSensitively))
            return true;
        show_not_found(this, needle);
        return false;
    }

    const QString text = editor->toPlainText();
    const int at = find_wrapping_case_blind(text, needle, editor->textCursor().position());
    if (at < 0) {
        show_not_found(this, needle);
        return false;
    }
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(at);
    cursor.setPosition(at + needle.size(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    return true;
}

void FindReplacePanel::replace_one()
{
    CodeEditor *editor = _get_editor();
    if (!editor)
        return;
    QTextCursor cursor = editor->textCursor();
    const QString needle = find_input->text();
    const QString replacement = replace_input->text();

    if (cursor.hasSelection()
        && selection_matches(cursor.selectedText(), needle, match_case_chk->isChecked())) {
        cursor.insertText(replacement);
        editor->setTextCursor(cursor);
        return;
    }

    if (!find_next())
        return;
    cursor = editor->textCursor();
    cursor.insertText(replacement);
    editor->setTextCursor(cursor);
}

void FindReplacePanel::replace_all()
{
    CodeEditor *editor = _get_editor();
    if (!editor)
        return;
    const QString needle = find_input->text();
    if (needle.isEmpty())
        return;
    // document_text keeps no-break spaces that toPlainText would flatten.
    const QString text = editor->document_text();
    const QString result = replace_all_literal(text, needle, replace_input->text(),
                                               match_case_chk->isChecked());
    QTextCursor cursor(editor->document());
    if (result != text) {
        // One edit, so that one Undo brings the whole text back.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(result);
        cursor.endEditBlock();
    } else {
        editor->document()->setModified(true);
    }
    cursor.movePosition(QTextCursor::Start);
    editor->setTextCursor(cursor);
}
