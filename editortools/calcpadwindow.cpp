/*
 * Runs a stack calculator from typed lines and from a grid of buttons. Both routes end in process,
 * which takes one token, changes m_state and then hands the display a fresh copy of it. Errors
 * travel as thrown QStrings: inputReady and buttonClicked each copy the state first, and put that
 * copy back when they catch one. Words on the stack carry no type, so the mode and width at the
 * time of a command decide whether it treats them as integers or as floating bit patterns.
 */
#include "editortools/calcpadwindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>

#include <bit>
#include <cmath>
#include <optional>

namespace {

const QString CalcpadwindowPrompt = QStringLiteral("> ");

// The label is read as UTF-8, since some keys have signs outside ASCII; the command must be a
// single token that process knows, because a button's text is not split at blanks.
struct ButtonSpec
{
    const char *label;
    const char *command;
};

// The pad's keys, row by row.
constexpr ButtonSpec Keys[][6] = {
    { { "HEX", ":hex" }, { "DEC", ":dec" }, { "BIN", ":bin" }, { "FLT", ":flt" }, { "32", ":32" }, { "64", ":64" } },
    { { "+", "+" }, { "-", "-" }, { "*", "*" }, { "/", "/" }, { "mod", "mod" }, { "neg", "neg" } },
    { { "and", "and" }, { "or", "or" }, { "xor", "xor" }, { "not", "not" }, { "x\u00b2", "^2" }, { "x\u00b3", "^3" } },
    { { "dup", "dup" }, { "swap", "swap" }, { "drop", "drop" }, { "AC", "ac" }, { "\u03c0", "pi" }, { "new", "new" } },
};

// Plain functions of one signature, so the function table can take their addresses without
// choosing an overload by a cast.
double lg(double x) { return std::log10(x); }
double ln(double x) { return std::log(x); }

} // namespace

CalcpadDisplay::CalcpadDisplay(QWidget *parent)
    : QWidget(parent)
{
    // The role only picks the colour; without the auto fill below the widget would not paint it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

QSize CalcpadDisplay::sizeHint() const
{
    // Room for the heading and four stack entries, plus the margins paintEvent uses.
    return QSize(200, fontMetrics().lineSpacing() * 5 + 8);
}

void CalcpadDisplay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int spacing = metrics.lineSpacing();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawText(QRect(4, 2, width() - 8, spacing), Qt::AlignLeft | Qt::AlignVCenter, state.modeText());
    painter.setPen(palette().color(QPalette::Text));
    // The top of the stack stands on the bottom line, as on a pocket
    // calculator; older entries climb until they run out of room.
    const QStringList texts = state.stackTexts();
    // With a line spacing of 16 and the hinted height of 88, entries go to y = 68, 52, 36 and 20;
    // the next would be at 4, over the heading, so the loop stops.
    int y = height() - 4 - spacing;
    for (auto it = texts.crbegin(); it != texts.crend() && y > spacing; ++it, y -= spacing)
        painter.drawText(QRect(4, y, width() - 8, spacing), Qt::AlignRight | Qt::AlignVCenter, *it);
}

void CalcpadConsole::printLine(const QString &text)
{
    // Prompt and typed text are read before anything is appended, because startInput below opens a
    // new input line, which then gets the text back.
    const QString pending = inputString();
    const QString shownPrompt = prompt();
    if (!lineText(lineCount() - 1).isEmpty())
        append(QStringLiteral("\n"));
    append(text + QLatin1Char('\n'));
    startInput(shownPrompt);
    setInputString(pending);
}

CalcpadButton::CalcpadButton(const QString &label, const QString &command, QWidget *parent)
    : QToolButton(parent)
    , command(command)
{
    setText(label);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CalcpadWindow::CalcpadWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "CalcpadWindow")
{
    setWindowTitle(tr("Calculator"));
    m_display = new CalcpadDisplay(this);
    mainLayout()->addWidget(m_display);
    auto *pad = new QWidget(this);
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The grid follows the table, so a new row there needs no change here; each row must fill its
    // six entries, as a missing one would leave null texts.
    for (int row = 0; row < int(std::size(Keys)); ++row) {
        for (int column = 0; column < int(std::size(Keys[row])); ++column) {
            const ButtonSpec &key = Keys[row][column];
            auto *button = new CalcpadButton(QString::fromUtf8(key.label), QString::fromLatin1(key.command), pad);
            grid->addWidget(button, row, column);
            connect(button, &QToolButton::clicked, this, &CalcpadWindow::buttonClicked);
        }
    }
    mainLayout()->addWidget(pad);
    m_console = new CalcpadConsole(this);
    // The stretch gives the console the spare height when the window grows.
    mainLayout()->addWidget(m_console, 100);
    connect(m_console, &ConsoleWidget::inputReady, this, &CalcpadWindow::inputReady);
    m_display->state = m_state;
    m_console->startInput(CalcpadwindowPrompt);
}

CalcpadWindow::~CalcpadWindow() = default;

QList<CalcpadButton *> CalcpadWindow::buttons() const
{
    // The buttons are children of the pad widget, not of the window, and are found by the
    // recursive search.
    return findChildren<CalcpadButton *>();
}

quint64 CalcpadWindow::pop()
{
    if (m_state.stack.isEmpty())
        throw QStringLiteral("Not enough inputs");
    return m_state.stack.takeFirst();
}

void CalcpadWindow::push(quint64 value)
{
    // Keeps all 64 bits whatever the width is; a narrower width matters when the word is shown or
    // read as floating point.
    m_state.stack.prepend(value);
}

void CalcpadWindow::showState()
{
    // The display paints from its own copy, so a change of m_state stays unseen until this runs.
    // The update only schedules a repaint, and the tokens of one line normally end up in a single
    // one.
    m_display->state = m_state;
    m_display->update();
}

void CalcpadWindow::inputReady(const QString &line)
{
    // Taken once for the whole line, not per token: if "5 0 /" fails at the division, the 5 and
    // the 0 go as well.
    const CalcpadState before = m_state;
    const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        try {
            process(token);
        } catch (const QString &error) {
            m_console->append(error + QLatin1Char('\n'));
            m_state = before;
            // The tokens before the failing one have already updated the display, so it must be
            // set back too.
            showState();
            break;
        }
    }
    // Runs after success and failure alike, so the user gets a new prompt either way.
    m_console->startInput(CalcpadwindowPrompt);
}

void CalcpadWindow::buttonClicked()
{
    // Null when the slot is called directly and not through a button's signal; nothing runs then.
    auto *button = qobject_cast<CalcpadButton *>(sender());
    if (!button)
        return;
    // A failing command gives back what it took from the stack.
    const CalcpadState before = m_state;
    try {
        process(button->command);
    } catch (const QString &error) {
        m_state = before;
        // The user may be in the middle of typing a line when a button fails, hence printLine and
        // not a plain append. The display needs no reset, since process updates it only after a
        // command has succeeded.
        m_console->printLine(error);
    }
}

double CalcpadWindow::toFloating(quint64 bits) const
{
    // Any width but 32 is read as a double, so callers check the width first.
    return m_state.width == 32 ? double(std::bit_cast<float>(quint32(bits))) : std::bit_cast<double>(bits);
}

void CalcpadWindow::pushFloating(double value)
{
    // At width 32 the result is rounded to a single, and its bits go into the low half of the word
    // with the upper half zero.
    if (m_state.width == 32)
        push(std::bit_cast<quint32>(float(value)));
    else
        push(std::bit_cast<quint64>(value));
}

void CalcpadWindow::requireFloatingWidth() const
{
    if (m_state.width != 32 && m_state.width != 64)
        throw QStringLiteral("Bad mode");
}

void CalcpadWindow::binaryFloating(double (*operation)(double, double))
{
    requireFloatingWidth();
    // The top is the right operand: "8 2 /" pops y = 2, then x = 8, and pushes 4.
    const double y = toFloating(pop());
    const double x = toFloating(pop());
    pushFloating(operation(x, y));
}

void CalcpadWindow::unaryFloating(double (*operation)(double))
{
    requireFloatingWidth();
    pushFloating(operation(toFloating(pop())));
}

void CalcpadWindow::runFloating(const QString &, double (*function)(double))
{
    // Checks the width but not the mode: in decimal mode, too, the top's bits are taken as a
    // floating value.
    if (m_state.width != 32 && m_state.width != 64)
        throw QStringLiteral("Bad width for floating operation");
    pushFloating(function(toFloating(pop())));
}

void CalcpadWindow::process(const QString &original)
{
    // Commands and hexadecimal digits are matched in lower case, so error texts quote the token in
    // lower case as well.
    const QString token = original.toLower();
    const bool floating = m_state.mode == CalcpadState::Floating;
    // Works on whole 64-bit words at every width and wraps on overflow. At width 8, 200 + 100
    // stores 300, which shows as 44 and as 300 again after ":64".
    auto integer = [this](quint64 (*operation)(quint64, quint64)) {
        const quint64 y = pop();
        const quint64 x = pop();
        push(operation(x, y));
    };
    // Takes the bit patterns of both formats and pushes the one of the current width, whatever the
    // mode is.
    auto constant = [this](quint64 single, quint64 dbl) {
        if (m_state.width == 32)
            push(single);
        else if (m_state.width == 64)
            push(dbl);
        else
            throw QStringLiteral("Bad width for floating constant");
    };
    // Built once, on the first call. The casts choose the double version among the overloads of
    // each standard function.
    static const QMap<QString, double (*)(double)> functions = {
        { QStringLiteral("sin"), static_cast<double (*)(double)>(std::sin) },
        { QStringLiteral("cos"), static_cast<double (*)(double)>(std::cos) },
        { QStringLiteral("tan"), static_cast<double (*)(double)>(std::tan) },
        { QStringLiteral("asin"), static_cast<double (*)(double)>(std::asin) },
        { QStringLiteral("acos"), static_cast<double (*)(double)>(std::acos) },
        { QStringLiteral("atan"), static_cast<double (*)(double)>(std::atan) },
        { QStringLiteral("sinh"), static_cast<double (*)(double)>(std::sinh) },
        { QStringLiteral("cosh"), static_cast<double (*)(double)>(std::cosh) },
        { QStringLiteral("tanh"), static_cast<double (*)(double)>(std::tanh) },
        { QStringLiteral("exp"), static_cast<double (*)(double)>(std::exp) },
        { QStringLiteral("log"), lg },
        { QStringLiteral("ln"), ln },
    };

    if (token == QLatin1String(":nodisp")) {
        m_display->hide();
    } else if (token == QLatin1String(":disp")) {
        m_display->show();
    } else if (token == QLatin1String(":flt")) {
        m_state.mode = CalcpadState::Floating;
    } else if (token == QLatin1String(":hex")) {
        m_state.mode = CalcpadState::Hexadecimal;
    } else if (token == QLatin1String(":dec")) {
        m_state.mode = CalcpadState::Decimal;
    } else if (token == QLatin1String(":bin")) {
        m_state.mode = CalcpadState::Binary;
    } else if (token == QLatin1String(":64") || token == QLatin1String(":32") || token == QLatin1String(":16")
               || token == QLatin1String(":8")) {
        // The digits after the colon are the width. The words on the stack are not cut, so going
        // back to a larger width shows their upper bits again.
        m_state.width = token.mid(1).toInt();
    } else if (token == QLatin1String("ac")) {
        // Only the stack goes; mode, width and tax rate stay. Commands are matched before numbers,
        // so in hexadecimal mode "ac" still clears the stack, and 172 has to be entered as "$ac".
        m_state.stack.clear();
    } else if (token == QLatin1String("drop")) {
        // Dropping from an empty stack does nothing, where pop would throw and undo the line.
        if (!m_state.stack.isEmpty())
            pop();
    } else if (token == QLatin1String("new")) {
        m_console->clear();
        m_state.stack.clear();
    } else if (token == QLatin1String("cls")) {
        m_console->clear();
    } else if (token == QLatin1String("neg") || token == QLatin1String("chs")) {
        if (floating) {
            // The sign bit of the width's format; negating the integer bits
            // would turn 1.0 into garbage.
            requireFloatingWidth();
            // At width 32, 1.0 is 0x3F800000 and becomes 0xBF800000, which is -1.0.
            push(pop() ^ (quint64(1) << (m_state.width - 1)));
        } else {
            // Unsigned subtraction wraps to the two's complement: 5 becomes a word ending in 0xFB,
            // shown as -5 in decimal mode.
            push(quint64(0) - pop());
        }
    } else if (token == QLatin1String("not")) {
        push(~pop());
    } else if (functions.contains(token)) {
        runFloating(token, functions.value(token));
    } else if (token == QLatin1String("pi")) {
        constant(0x40490FDBu, 0x400921FB54442D18ull);
    } else if (token == QLatin1String("+inf") || token == QLatin1String("inf")) {
        constant(0x7F800000u, 0x7FF0000000000000ull);
    } else if (token == QLatin1String("-inf")) {
        constant(0xFF800000u, 0xFFF0000000000000ull);
    } else if (token == QLatin1String("dup") || token == QLatin1String("enter")) {
        const quint64 x = pop();
        push(x);
        push(x);
    } else if (token == QLatin1String("x") || token == QLatin1String("swap")) {
        // The old top is pushed first and so ends up second: with 2 above 1, y = 2 and x = 1, and
        // 1 becomes the top.
        const quint64 y = pop();
        const quint64 x = pop();
        push(y);
        push(x);
    } else if (token == QLatin1String("+")) {
        if (floating)
            binaryFloating([](double x, double y) { return x + y; });
        else
            integer([](quint64 x, quint64 y) { return x + y; });
    } else if (token == QLatin1String("-")) {
        if (floating)
            binaryFloating([](double x, double y) { return x - y; });
        else
            integer([](quint64 x, quint64 y) { return x - y; });
    } else if (token == QLatin1String("*")) {
        if (floating)
            binaryFloating([](double x, double y) { return x * y; });
        else
            integer([](quint64 x, quint64 y) { return x * y; });
    } else if (token == QLatin1String("/")) {
        if (floating) {
            binaryFloating([](double x, double y) { return x / y; });
        } else {
            // Tested before the division because dividing integers by zero is undefined; the
            // floating branch needs no test, as IEEE division yields an infinity or NaN. An empty
            // stack falls through to pop, which reports the missing input.
            if (!m_state.stack.isEmpty() && m_state.stack.first() == 0)
                throw QStringLiteral("Division by zero");
            integer([](quint64 x, quint64 y) { return x / y; });
        }
    } else if (token == QLatin1String("mod")) {
        if (floating) {
            // The remainder of the values, not of their bit patterns.
            binaryFloating([](double x, double y) { return std::fmod(x, y); });
        } else {
            const quint64 y = pop();
            const quint64 x = pop();
            // Both operands are already off the stack here; the caller's copy of the state brings
            // them back after the throw.
            if (y == 0)
                throw QStringLiteral("Division by zero");
            push(x % y);
        }
    } else if (token == QLatin1String("and") || token == QLatin1String("&")) {
        integer([](quint64 x, quint64 y) { return x & y; });
    } else if (token == QLatin1String("or") || token == QLatin1String("|")) {
        integer([](quint64 x, quint64 y) { return x | y; });
    } else if (token == QLatin1String("xor") || token == QLatin1String("^")) {
        integer([](quint64 x, quint64 y) { return x ^ y; });
    } else if (token == QLatin1String("^2")) {
        if (floating) {
            unaryFloating([](double x) { return x * x; });
        } else {
            const quint64 x = pop();
            push(x * x);
        }
    } else if (token == QLatin1String("^3")) {
        if (floating) {
            unaryFloating([](double x) { return x * x * x; });
        } else {
            const quint64 x = pop();
            push(x * x * x);
        }
    } else if (token == QLatin1String("=tax")) {
        if (!floating)
            throw QStringLiteral("Bad mode");
        requireFloatingWidth();
        // The rate is a fraction, 0.2 for 20 percent. It is part of the state, so a line that
        // fails later restores the earlier rate too.
        m_state.taxRate = toFloating(pop());
    } else if (token == QLatin1String("tax") || token == QLatin1String("+tax")
               || token == QLatin1String("-tax")) {
        if (!floating)
            throw QStringLiteral("Bad mode");
        requireFloatingWidth();
        const double x = toFloating(pop());
        // With a rate of 0.2, "100 tax" gives the tax alone, 20; "100 +tax" gives 120; and "120
        // -tax" divides by 1.2 to take the tax out again, giving 100.
        const double rate = token == QLatin1String("tax") ? m_state.taxRate : 1.0 + m_state.taxRate;
        pushFloating(token == QLatin1String("-tax") ? x / rate : x * rate);
    } else {
        // Whatever is no command must be a number; readNumber throws for the rest.
        push(readNumber(token));
    }
    // Reached only when the command did not throw, so the display never gets a half-finished state
    // from here.
    showState();
}

// Tries the prefixed forms first, as they fix the base in every mode, then numbers with a decimal
// point, then the current mode's own form. The result is the word to push, so in floating mode
// "$3f800000" at width 32 enters the bits of 1.0.
quint64 CalcpadWindow::readNumber(const QString &token) const
{
    bool ok = false;
    // Gives no value when the prefix is absent or stands alone, so the next form is tried; once a
    // prefix matches, bad digits throw. A first character that is no letter or digit leaves ok
    // false and ends in the same throw.
    auto prefixed = [&](const QString &prefix, int base, const char *message) -> std::optional<quint64> {
        if (token.size() <= prefix.size() || !token.startsWith(prefix))
            return std::nullopt;
        const QString digits = token.mid(prefix.size());
        // toULongLong would take a sign or blanks; a number of the pad is
        // digits only.
        const quint64 value = digits.front().isLetterOrNumber() ? digits.toULongLong(&ok, base) : 0;
        if (!ok)
            throw QString::fromLatin1(message).arg(token);
        return value;
    };
    if (auto value = prefixed(QStringLiteral("$"), 16, "Bad hex '%1'"))
        return *value;
    if (auto value = prefixed(QStringLiteral("0x"), 16, "Bad hex '%1'"))
        return *value;
    if (auto value = prefixed(QStringLiteral("%"), 2, "Bad binary '%1'"))
        return *value;
    if (auto value = prefixed(QStringLiteral("#"), 10, "Bad decimal '%1'"))
        return *value;
    const int width = m_state.width;
    // A number with a point is stored as floating bits even in the integer modes: "1.5" at width
    // 32 becomes 0x3FC00000. It must start with a digit, so ".5" is left to the floating mode
    // below.
    if (!token.isEmpty() && token.front().isDigit() && token.contains(QLatin1Char('.'))
        && (width == 32 || width == 64)) {
        if (width == 32) {
            const float value = token.toFloat(&ok);
            if (ok)
                return std::bit_cast<quint32>(value);
        } else {
            const double value = token.toDouble(&ok);
            if (ok)
                return std::bit_cast<quint64>(value);
        }
        throw QStringLiteral("Bad decimal '%1'").arg(token);
    }
    // Here "2" means 2.0, and signs and exponents are accepted. Widths 8 and 16 have no floating
    // format and go straight to the throw.
    if (m_state.mode == CalcpadState::Floating) {
        if (width == 32) {
            const float value = token.toFloat(&ok);
            if (ok)
                return std::bit_cast<quint32>(value);
        } else if (width == 64) {
            const double value = token.toDouble(&ok);
            if (ok)
                return std::bit_cast<quint64>(value);
        }
        throw QStringLiteral("Bad command '%1'").arg(token);
    }
    // The values of the mode enumeration double as number bases: "101" is 5 in binary mode and 257
    // in hexadecimal. Floating, whose value 1 is no base, has been dealt with above. A number too
    // big for 64 bits leaves ok false, while one merely wider than the current width is kept
    // whole.
    const quint64 value = !token.isEmpty() && token.front().isLetterOrNumber()
            ? token.toULongLong(&ok, m_state.mode) : 0;
    if (!ok)
        throw QStringLiteral("Bad command '%1'").arg(token);
    return value;
}
