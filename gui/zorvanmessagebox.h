// Every question, warning and error put to the user: a modal dialog with a
// header whose colour and shield icon follow a level, a heading, a message
// (rich text with links), up to three coded buttons and optionally a
// "&Show this dialog next time" check box bound to an option, so that a
// question the user chose not to see again is answered at once.
#pragma once

#include "gui/zorvandialog.h"

#include <functional>

class MessageBoxAnswerProvider;
class PropertyValue;
class QBoxLayout;
class QCheckBox;
class QPlainTextEdit;
class QToolButton;
class ZorvanLabel;

class ZorvanMessageBox : public ZorvanDialog
{
    Q_OBJECT
public:
    enum Level { Information = 1, Warning = 2, Error = 3, Question = 4, Success = 5 };

    // Shows the box and returns the code of the button that answered it, or
    // 0 when it was dismissed without one. The message is rich text: texts
    // from outside (file names, user input) must be inserted HTML-escaped
    // (QString::toHtmlEscaped); line feeds are kept as line breaks. The
    // caption and the heading are plain text.
    static int popup(int level, QWidget *parent, const QString &caption, const QString &heading,
                     const QString &message, int codeWord1, int codeWord2 = 0,
                     int codeWord3 = 0, PropertyValue *showAgainOption = nullptr);

    // As popup, with a "&Details" button that shows (and hides again) the
    // plain-text details under the message: the technical side of what the
    // message says in plain words.
    static int popupWithDetails(int level, QWidget *parent, const QString &caption,
                                const QString &heading, const QString &message,
                                const QString &details, int codeWord1, int codeWord2 = 0,
                                int codeWord3 = 0);

    // Shows the box without a modal loop and returns at once; finished gets
    // the code of the button that answered it, or 0. The box holds no other
    // window back, so the caller keeps back what waits for the answer (a web
    // view disables itself). The box deletes itself once answered.
    static ZorvanMessageBox *showModeless(std::function<void(int)> finished, int level,
                                          QWidget *parent, const QString &caption,
                                          const QString &heading, const QString &message,
                                          int codeWord1, int codeWord2 = 0, int codeWord3 = 0);

    // Not owned; null (the default) lets a person answer. A provider may
    // answer a modeless box later than asked.
    static void setAnswerProvider(MessageBoxAnswerProvider *provider);
    static MessageBoxAnswerProvider *answerProvider();

    void setLevel(int level);
    ZorvanLabel *messageLabel() const { return m_messageLabel; }
    QCheckBox *showAgainCheckBox() const { return m_showAgainCheckBox; }
    // The details given to popupWithDetails, and the button that shows them;
    // empty and null for a box without details.
    QString details() const;
    QToolButton *detailsButton() const { return m_detailsButton; }
    QPlainTextEdit *detailsView() const { return m_detailsView; }

public slots:
    void buttonClicked() override;
    void linkActivated(const QString &link);
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit ZorvanMessageBox(QWidget *parent);
    // A filled box, handed to the answer provider once its loop runs.
    static ZorvanMessageBox *create(int level, QWidget *parent, const QString &caption,
                                    const QString &heading, const QString &message,
                                    int codeWord1, int codeWord2, int codeWord3,
                                    PropertyValue *showAgainOption);
    static int run(ZorvanMessageBox *box);
    void setDetails(const QString &details);
    void init(int codeWord1, int codeWord2, int codeWord3, PropertyValue *showAgainOption,
              int answerWhenFalseCode);

    ZorvanLabel *m_messageLabel = nullptr;
    QBoxLayout *m_contentLayout = nullptr;
    QCheckBox *m_showAgainCheckBox = nullptr;
    QToolButton *m_detailsButton = nullptr;
    QPlainTextEdit *m_detailsView = nullptr;
    PropertyValue *m_showAgainOption = nullptr;
    int m_answerWhenFalseCode = 0;
};
