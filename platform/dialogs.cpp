/*
 * Message boxes and file dialogs pass through a DialogService that can be replaced. current()
 * returns the service given to install(), or else a widget-based service made on first use.
 * askUser, showMessage and showMessageWithDetails build a Message and hand it to that service. The
 * widget service picks an icon and a default title from the message kind, adds one push button per
 * Button with a role taken from roleOf, and returns the Button that was clicked or a fallback.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kqz {

namespace {
DialogService *g_installed = nullptr;

// Ok, Yes and Retry accept, No has its own role, and Cancel, Abort and Close reject; Ignore and
// None become action buttons.
QMessageBox::ButtonRole roleOf(Button b)
{
    switch (b) {
    case Button::Ok:
    case Button::Yes:
    case Button::Retry:
        return QMessageBox::AcceptRole;
    case Button::No:
        return QMessageBox::NoRole;
    case Button::Cancel:
    case Button::Abort:
    case Button::Close:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}
} // namespace

// None gives an empty caption.
QString buttonCaption(Button b)
{
    switch (b) {
    case Button::Ok:
        return QStringLiteral("V redu");
    case Button::Cancel:
        return QStringLiteral("Prekliči");
    case Button::Abort:
        return QStringLiteral("Prekini");
    case Button::Retry:
        return QStringLiteral("Ponovi");
    case Button::Ignore:
        return QStringLiteral("Prezri");
    case Button::Yes:
        return QStringLiteral("&Da");
    case Button::No:
        return QStringLiteral("&Ne");
    case Button::Close:
        return QStringLiteral("Zapri");
    case Button::None:
        break;
    }
    return QString();
}

DialogService &DialogService::current()
{
    static WidgetDialogService real;
    // Installing nullptr makes the widget service current again.
    return g_installed ? *g_installed : real;
}

void DialogService::install(DialogService *service) { g_installed = service; }

Button WidgetDialogService::ask(const Message &m)
{
    // The box is parented to the active window, which may be none.
    QMessageBox box(QApplication::activeWindow());
    switch (m.kind) {
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QString title = m.title;
    if (title.isEmpty()) {
        switch (m.kind) {
        case MessageKind::Information:
            title = QStringLiteral("Informacija");
            break;
        case MessageKind::Warning:
            title = QStringLiteral("Opozorilo");
            break;
        case MessageKind::Error:
            title = QStringLiteral("Napaka");
            break;
        case MessageKind::Confirmation:
            title = QStringLiteral("Potrditev");
            break;
        }
    }
    box.setWindowTitle(title);
    box.setText(m.text);
    // What a message names (a path, an address, a tax number) can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!m.details.isEmpty())
        box.setDetailedText(m.details);
    // Pairs each added button with its Button, so the clicked one is found by pointer after exec.
    QList<QPair<QAbstractButton *, Button>> map;
    for (Button b : m.buttons) {
        QPushButton *pb = box.addButton(buttonCaption(b), roleOf(b));
        map.append({pb, b});
        if (b == m.defaultButton)
            box.setDefaultButton(pb);
    }
    box.exec();
    for (const auto &p : map)
        if (box.clickedButton() == p.first)
            return p.second;
    // The box was closed without a click: the answer falls back to Cancel, then No, then the last
    // button. For {Yes, No} this gives No, for {Ok} it gives Ok, and for no buttons it gives None.
    if (m.buttons.contains(Button::Cancel))
        return Button::Cancel;
    if (m.buttons.contains(Button::No))
        return Button::No;
    return m.buttons.isEmpty() ? Button::None : m.buttons.last();
}

int WidgetDialogService::exec(QDialog *dialog) { return dialog->exec(); }

QString WidgetDialogService::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // The dialog does not ask about replacing an existing file.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString WidgetDialogService::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

// The base service gives an empty string, the same result as a cancelled choice.
QString DialogService::existingDirectory(QWidget *, const QString &, const QString &) { return QString(); }

QString WidgetDialogService::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

Button askUser(MessageKind kind, const QString &text, QList<Button> buttons, Button defaultButton, const QString &title)
{
    Message m;
    m.kind = kind;
    m.text = text;
    m.buttons = std::move(buttons);
    m.defaultButton = defaultButton;
    m.title = title;
    return DialogService::current().ask(m);
}

void showMessage(MessageKind kind, const QString &text, const QString &title)
{
    // A message with a single Ok button.
    askUser(kind, text, {Button::Ok}, Button::Ok, title);
}

void showMessageWithDetails(MessageKind kind, const QString &text, const QString &details, const QString &title)
{
    // Built here rather than through askUser, which has no parameter for details.
    Message m;
    m.kind = kind;
    m.text = text;
    m.title = title;
    m.defaultButton = Button::Ok;
    m.details = details;
    DialogService::current().ask(m);
}

} // namespace kqz
