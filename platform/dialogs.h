#pragma once
// Message boxes, questions and modal windows go through one service, so that tests can script
// the answers and no test ever blocks on a modal window. Button captions are set explicitly in
// Slovene: Qt's own translations do not supply them.

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace kqz {

enum class MessageKind { Information, Warning, Error, Confirmation };

// The modal results of the class library: 1 OK, 2 cancel, 3 abort, 4 retry, 5 ignore, 6 yes, 7 no.
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, Close = 8 };

struct Message {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
    QList<Button> buttons{Button::Ok};
    Button defaultButton = Button::None;
    QString details;   // shown on request below the text (an engine's own message)
};

QString buttonCaption(Button b);

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows the box and answers the button chosen (Cancel or No when closed).
    virtual Button ask(const Message &m) = 0;
    // Runs a modal window and answers its result code.
    virtual int exec(QDialog *dialog) = 0;
    // Asks for a file or directory; empty when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    // Asks for an existing folder; empty when cancelled (and from a service without windows).
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir);

    static DialogService &current();
    // Installs a service (tests install their scripted one); nullptr restores the real one.
    static void install(DialogService *service);
};

// The real one, with Qt's widgets.
class WidgetDialogService : public DialogService {
public:
    Button ask(const Message &m) override;
    int exec(QDialog *dialog) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
};

// Shorthands.
Button askUser(MessageKind kind, const QString &text, QList<Button> buttons = {Button::Ok},
               Button defaultButton = Button::None, const QString &title = QString());
void showMessage(MessageKind kind, const QString &text, const QString &title = QString());
// The same with details that the user may open below the text.
void showMessageWithDetails(MessageKind kind, const QString &text, const QString &details, const QString &title = QString());

} // namespace kqz
