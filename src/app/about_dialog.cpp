// The About box: logo, name, version, description, credits and links.
#include "app/simple_editor.h"
#include "dialogs/fonts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/paths.h"

namespace {

// Creates a parentless label; adding it to the dialog's layout reparents it to the dialog, which
// then owns it. The object name lets findChild or a style sheet reach each label.
QLabel *centred_label(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Word wrap lets long text break into lines instead of widening the dialog.
QLabel *wrapped_label(const QString &text, const char *name, Qt::TextFormat format)
{
    QLabel *label = centred_label(text, name);
    label->setTextFormat(format);
    label->setWordWrap(true);
    return label;
}

// With external links open, clicking an anchor hands its URL to the desktop rather than only
// emitting linkActivated.
QLabel *link_label(const QString &text, const char *name)
{
    QLabel *label = wrapped_label(text, name, Qt::RichText);
    label->setOpenExternalLinks(true);
    return label;
}

}  // namespace

void SimpleEditor::show_about_dialog()
{
    // The dialog lives on the stack. exec() blocks until it closes, and every widget added below
    // is its child, so all of them are destroyed when this method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("about_dialog"));
    dialog.setWindowTitle(tr("About Scribolt++"));
    dialog.setModal(true);
    dialog.setFont(_base_font());

    // Passing the dialog installs this layout on it, so each widget added to the layout is
    // reparented to the dialog.
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setAlignment(Qt::AlignCenter);

    // The logo is decoration: an absent or unreadable file just leaves it out.
    if (QFileInfo::exists(LOGO_PATH)) {
        // A file that exists can still fail to decode; isNull() below catches that case.
        const QPixmap logo(LOGO_PATH);
        if (!logo.isNull()) {
            QLabel *logo_label = centred_label(QString(), "about_logo");
            // KeepAspectRatio fits the logo inside 128 by 128, so a 512 by 256 logo becomes 128 by
            // 64.
            logo_label->setPixmap(
                logo.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            layout->addWidget(logo_label);
        }
    }

    QLabel *name = centred_label(QStringLiteral("Scribolt++"), "about_name");
    // Plain text, so the name is never read as markup.
    name->setTextFormat(Qt::PlainText);
    // This font overrides the dialog font set above for this label only.
    QFont name_font(interface_font_family(), 14);
    name_font.setBold(true);
    name->setFont(name_font);
    layout->addWidget(name);

    // The version comes in through %1, so a translation can place it anywhere in the line.
    QLabel *version = centred_label(
        tr("Version %1  ·  November 2025").arg(QStringLiteral(SCRIBOLT_VERSION)), "about_version");
    version->setTextFormat(Qt::PlainText);
    version->setFont(_base_font());
    layout->addWidget(version);

    layout->addWidget(
        wrapped_label(tr("A lightweight, customizable notepad app for developers, writers, and "
                         "productivity nerds.\nPlain text, fast and safe."),
                      "about_description", Qt::PlainText));
    // Headings and names are translated; the addresses are not.
    const QString team = tr("The Scribolt++ Team");
    // The translated team name is escaped because it goes into rich text; a translation holding
    // '<' or '&' would otherwise be read as markup.
    layout->addWidget(wrapped_label(
        QStringLiteral("<b>%1</b><br>%2").arg(tr("-Developer-"), team.toHtmlEscaped()),
        "about_developer", Qt::RichText));
    layout->addWidget(
        link_label(QStringLiteral("<b>%1</b><br><a href='https://scribolt.example.org'>%2</a>")
                       .arg(tr("-Company-"), team.toHtmlEscaped()),
                   "about_company"));
    layout->addWidget(link_label(
        QStringLiteral("<b>%1</b><br>"
                       "<a href='https://scribolt.example.org'>https://scribolt.example.org</a>")
            .arg(tr("-Website-")),
        "about_website"));
    layout->addWidget(link_label(QStringLiteral("<b>%1</b><br>"
                                                "<a href='mailto:support@scribolt.example.org'>"
                                                "support@scribolt.example.org</a>")
                                     .arg(tr("-Feedback-")),
                                 "about_feedback"));
    layout->addWidget(
        wrapped_label(tr("Thank you for using Scribolt++!"), "about_thanks", Qt::PlainText));

    // OK is the only button. Its accepted signal closes the dialog, exec() returns, and the result
    // is ignored.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);

    dialog.exec();
}
