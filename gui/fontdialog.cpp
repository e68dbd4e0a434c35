/*
 * Runs a chain of three lists: highlighting a family refills the styles, the style made current
 * there refills the sizes, and the size made current there redraws the sample and emits
 * fontHighlighted. Each step stores its choice in the shared Private state, from which
 * selectedFont builds the font. setFont drives the same chain from code, so it must go from family
 * to style to size, because each choice replaces the rows of the lists after it.
 */
#include "gui/fontdialog.h"

#include "foundation/debugprint.h"
#include "gui/fontscale.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// The widgets belong to their Qt parents, not to this struct. The strings hold the current choice,
// and the edits and lists display it.
struct FontDialog::Private
{
    QLabel *familyLabel = nullptr;
    ZorvanLineEdit *familyEdit = nullptr;
    ZorvanListBox *familyList = nullptr;
    QLabel *styleLabel = nullptr;
    ZorvanLineEdit *styleEdit = nullptr;
    ZorvanListBox *styleList = nullptr;
    QLabel *sizeLabel = nullptr;
    ZorvanLineEdit *sizeEdit = nullptr;
    ZorvanListBox *sizeList = nullptr;
    QGroupBox *effects = nullptr;
    QCheckBox *strikeOut = nullptr;
    QCheckBox *underline = nullptr;
    QGroupBox *sampleGroup = nullptr;
    QLineEdit *sample = nullptr;
    QLabel *scriptLabel = nullptr;
    ZorvanComboBox *scriptCombo = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    QString family;
    QString script;
    QString style;
    // Kept as text, as typed or listed; empty until a size is chosen, which selectedFont reads as
    // 12.
    QString size;
    // The slant and weight of the style last chosen, so that another family
    // offers its nearest style rather than its first row.
    bool styleItalic = false;
    int styleWeight = QFont::Normal;
    QStringList familyNames;
    // Parallel to scriptNumbers: a row of the combo box gives the name here and the writing
    // system's number there.
    QStringList scriptNames;
    QList<int> scriptNumbers;
    bool fixedPitchOnly = false;
};

namespace {

// The writing systems the script list offers at most.
constexpr int WritingSystemCount = 34;

// A family name as foundry and family, both lower-cased: "foundry-family"
// and "family [foundry]" are the two written forms.
std::pair<QString, QString> splitFamily(const QString &name)
{
    QString foundry;
    QString family = name;
    // A dash is tried first, so "Misc-Fixed" becomes "misc" and "fixed" without a look at
    // brackets.
    const qsizetype dash = name.indexOf(u'-');
    if (dash >= 0) {
        foundry = name.left(dash);
        family = name.mid(dash + 1);
    } else {
        const qsizetype open = name.indexOf(u'[');
        const qsizetype close = name.lastIndexOf(u']');
        // For "Fixed [Misc]" the brackets are at 6 and 11: the foundry is the 4 characters from 7,
        // and the family is "Fixed " with its blank chopped. The pair equals that of "Misc-Fixed",
        // so the two written forms compare equal.
        if (open >= 0 && close >= 0 && open < close) {
            foundry = name.mid(open + 1, close - open - 1);
            family = name.left(open);
            if (family.endsWith(u' '))
                family.chop(1);
        }
    }
    return { foundry.toLower(), family.toLower() };
}

bool selectsAssociatedText(const QWidget *widget)
{
    return widget->style()->styleHint(QStyle::SH_FontDialog_SelectAssociatedText, nullptr, widget);
}

// Takes up to three strings for the format's "%s" places; those not given are passed as empty
// strings.
void warn(const char *format, const QByteArray &a, const QByteArray &b = QByteArray(),
          const QByteArray &c = QByteArray())
{
    if (DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 1, format, a.constData(), b.constData(), c.constData());
}

// The first row whose number is not below the wanted one, else the last.
int nearestSizeRow(const Q3ListBox *list, int wanted)
{
    // Relies on rows in ascending order. With 9, 10 and 12 listed, 11 gives the row of 12, 20
    // gives the last row and 0 the first. An empty list gives -1, so callers check the count
    // before using the row.
    for (int row = 0; row < list->count(); ++row) {
        if (list->text(row).toInt() >= wanted)
            return row;
    }
    return list->count() - 1;
}

// The row of the family's style whose slant matches and whose weight comes
// nearest; -1 for an empty list.
int nearestStyleRow(const Q3ListBox *list, const QString &family, bool italic, int weight)
{
    int best = -1;
    int bestDistance = 0;
    for (int row = 0; row < list->count(); ++row) {
        const QString style = list->text(row);
        // The 10000 outweighs any difference in weight, so a style of the right slant wins
        // whenever there is one. For italic at 700, Regular 400 scores 10300, Bold 700 scores
        // 10000 and Italic 400 scores 300, so Italic is taken. On equal scores the earlier row
        // stays.
        const int distance = (QFontDatabase::italic(family, style) != italic ? 10000 : 0)
                + std::abs(QFontDatabase::weight(family, style) - weight);
        if (best < 0 || distance < bestDistance) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}

int rowOfText(const Q3ListBox *list, const QString &text)
{
    // An unknown name arrives as an empty text and must count as not found, so that the caller
    // tries its next way of choosing a row.
    if (text.isEmpty())
        return -1;
    for (int row = 0; row < list->count(); ++row) {
        if (list->text(row) == text)
            return row;
    }
    return -1;
}

} // namespace

QString FontDialog::lastResortFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

FontDialog::FontDialog(bool fixedPitchOnly, QWidget *parent, const char *name, bool closeOnOk,
                       Qt::WindowFlags flags)
    : ZorvanDialog(parent, name, true, "Font Dialog", QSize(500, 360), flags)
    , d(std::make_unique<Private>())
{
    // Set before updateFamilies runs below, which filters the families by it.
    d->fixedPitchOnly = fixedPitchOnly;
    QWidget *content = mainFrame();

    // Builds one column and hands its widgets back through the reference parameters. Keyboard
    // focus stays in the edit: the list takes none and its viewport passes focus on, which is why
    // eventFilter has to forward the arrow keys.
    const auto makeColumn = [content](const char *labelText, const char *editName,
                                      const char *listName, QLabel *&label,
                                      ZorvanLineEdit *&edit, ZorvanListBox *&list) {
        edit = new ZorvanLineEdit(content, editName);
        edit->setFocusPolicy(Qt::StrongFocus);
        list = new ZorvanListBox(content, listName);
        list->setFrameStyle(QFrame::Box | QFrame::Plain);
        list->setLineWidth(1);
        list->setFocusPolicy(Qt::NoFocus);
        list->viewport()->setFocusProxy(edit);
        label = new QLabel(QString::fromUtf8(labelText), content);
        label->setBuddy(edit);
        label->setIndent(2);
    };
    makeColumn("&Font", "font-dialog-family-line-edit:flat", "font-dialog-family-list-box:flat",
               d->familyLabel, d->familyEdit, d->familyList);
    makeColumn("Font st&yle", "font-dialog-style-line-edit:flat",
               "font-dialog-style-list-box:flat", d->styleLabel, d->styleEdit, d->styleList);
    makeColumn("&Size", "font-dialog-size-line-edit:flat", "font-dialog-size-list-box:flat",
               d->sizeLabel, d->sizeEdit, d->sizeList);

    d->effects = new QGroupBox(QStringLiteral("Effects"), content);
    d->strikeOut = new QCheckBox(QStringLiteral("Stri&keout"), d->effects);
    d->underline = new QCheckBox(QStringLiteral("&Underline"), d->effects);
    auto *effectsLayout = new QVBoxLayout(d->effects);
    effectsLayout->addWidget(d->strikeOut);
    effectsLayout->addWidget(d->underline);

    d->sampleGroup = new QGroupBox(QStringLiteral("Sample"), content);
    d->sampleGroup->setObjectName(QStringLiteral("sample text"));
    d->sample = new QLineEdit(d->sampleGroup);
    d->sample->setObjectName(QStringLiteral("r/w sample text"));
    d->sample->setAlignment(Qt::AlignCenter);
    d->sample->setText(QStringLiteral("AaBbYyZz"));
    auto *sampleLayout = new QHBoxLayout(d->sampleGroup);
    sampleLayout->addWidget(d->sample);

    d->scriptCombo = new ZorvanComboBox(content, "font-dialog-encoding-combo:flat");
    d->scriptLabel = new QLabel(QStringLiteral("Scr&ipt"), content);
    d->scriptLabel->setObjectName(QStringLiteral("encoding label"));
    d->scriptLabel->setBuddy(d->scriptCombo);
    d->scriptLabel->setIndent(2);

    connect(d->familyList, qOverload<int>(&Q3ListBox::highlighted), this,
            qOverload<int>(&FontDialog::familyHighlighted));
    connect(d->scriptCombo, qOverload<int>(&QComboBox::activated), this,
            qOverload<int>(&FontDialog::scriptHighlighted));
    connect(d->styleList, qOverload<const QString &>(&Q3ListBox::highlighted), this,
            &FontDialog::styleHighlighted);
    connect(d->sizeList, qOverload<const QString &>(&Q3ListBox::highlighted), this,
            &FontDialog::sizeHighlighted);
    connect(d->sizeEdit, &QLineEdit::textChanged, this, &FontDialog::sizeChanged);
    // The clicked signal comes from the user and not from setChecked, so setFont can set both
    // boxes without reporting a half-built font.
    connect(d->strikeOut, &QCheckBox::clicked, this, &FontDialog::updateSample);
    connect(d->underline, &QCheckBox::clicked, this, &FontDialog::updateSample);

    updateFamilies();
    if (d->familyList->count() > 0)
        d->familyList->setCurrentItem(0);

    // Columns 1, 3 and 5 and rows 3, 6 and 8 hold no widget of their own and serve as gaps. The
    // sample group spans rows 4 to 7, beside the effects and the script box, and columns 2 to 4.
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(0);
    grid->addWidget(d->familyLabel, 0, 0);
    grid->addWidget(d->styleLabel, 0, 2);
    grid->addWidget(d->sizeLabel, 0, 4);
    grid->addWidget(d->familyEdit, 1, 0);
    grid->addWidget(d->styleEdit, 1, 2);
    grid->addWidget(d->sizeEdit, 1, 4);
    grid->addWidget(d->familyList, 2, 0);
    grid->addWidget(d->styleList, 2, 2);
    grid->addWidget(d->sizeList, 2, 4);
    grid->setColumnStretch(0, 38);
    grid->setColumnStretch(2, 24);
    grid->setColumnStretch(4, 10);
    for (const int gap : { 1, 3, 5 })
        grid->setColumnMinimumWidth(gap, 6);
    grid->setRowMinimumHeight(3, 12);
    grid->addWidget(d->effects, 4, 0);
    grid->addWidget(d->sampleGroup, 4, 2, 4, 3);
    grid->addWidget(d->scriptLabel, 5, 0);
    grid->setRowMinimumHeight(6, 2);
    grid->addWidget(d->scriptCombo, 7, 0);
    grid->setRowMinimumHeight(8, 12);

    createButtons(int(Ok) | DefaultButton | DontReport, int(Cancel) | DontReport);
    d->ok = button(0);
    d->cancel = button(1);
    // The scaled width is a minimum; a longer label widens its button.
    for (QPushButton *made : { d->ok, d->cancel })
        made->setFixedWidth(std::max(scaledToFont(80, made), made->sizeHint().width()));
    // Qt runs slots in the order they were connected, so with closeOnOk the dialog is already
    // accepted when fontSelected goes out. Without it, OK reports the font through this connection
    // and does not call accept.
    if (closeOnOk)
        connect(d->ok, &QPushButton::clicked, this, &FontDialog::accept);
    connect(d->ok, &QPushButton::clicked, this, &FontDialog::emitSelectedFont);
    connect(d->cancel, &QPushButton::clicked, this, &FontDialog::reject);

    updateScripts();
    // Both the lists and their viewports are watched, because mouse presses in a scrolling widget
    // arrive at its viewport.
    for (QWidget *watched : std::initializer_list<QWidget *> {
                 d->familyEdit, d->styleEdit, d->sizeEdit, d->familyList, d->styleList,
                 d->sizeList, d->familyList->viewport(), d->styleList->viewport(),
                 d->sizeList->viewport() })
        watched->installEventFilter(this);
    // The first family was made current before there were scripts to fill
    // its styles for; fill them now, so a dialog shown without setFont has
    // styles and sizes.
    if (d->familyList->currentItem() >= 0)
        familyHighlighted(d->familyList->currentItem());
    d->familyEdit->setFocus();
}

FontDialog::~FontDialog() = default;

QStringList FontDialog::familyNames() const { return d->familyNames; }
ZorvanListBox *FontDialog::familyList() const { return d->familyList; }
ZorvanListBox *FontDialog::styleList() const { return d->styleList; }
ZorvanListBox *FontDialog::sizeList() const { return d->sizeList; }
ZorvanLineEdit *FontDialog::familyLineEdit() const { return d->familyEdit; }
ZorvanLineEdit *FontDialog::styleLineEdit() const { return d->styleEdit; }
ZorvanLineEdit *FontDialog::sizeLineEdit() const { return d->sizeEdit; }
ZorvanComboBox *FontDialog::scriptComboBox() const { return d->scriptCombo; }
QCheckBox *FontDialog::strikeOutBox() const { return d->strikeOut; }
QCheckBox *FontDialog::underlineBox() const { return d->underline; }
QLineEdit *FontDialog::sampleLineEdit() const { return d->sample; }

// familyNames and the list are filled in the same order, and setFont uses an index into one as a
// row of the other. For a fixed-pitch dialog each family is resolved through QFontInfo, and those
// reported as proportional are left out.
void FontDialog::updateFamilies()
{
    d->familyNames.clear();
    for (const QString &family : QFontDatabase::families()) {
        if (d->fixedPitchOnly && !QFontInfo(QFont(family)).fixedPitch())
            continue;
        d->familyNames << family;
    }
    d->familyList->clear();
    d->familyList->insertStringList(d->familyNames);
}

void FontDialog::updateStyles()
{
    const QStringList styles = QFontDatabase::styles(d->family);
    d->styleList->clear();
    d->styleList->insertStringList(styles);
    // After the warning the list simply stays empty: reselectStyle then finds no row, and the
    // style stored before is kept.
    if (styles.isEmpty())
        warn("FontDialog::updateStyles: Internal error, no styles for family \"%s\" with script "
             "\"%s\"",
             d->family.toLocal8Bit(), d->script.toLocal8Bit());
}

void FontDialog::updateSizes()
{
    QStringList sizes;
    for (const int size : QFontDatabase::pointSizes(d->family, d->style))
        sizes << QString::number(size);
    d->sizeList->clear();
    d->sizeList->insertStringList(sizes);
    if (sizes.isEmpty())
        warn("FontDialog::updateSizes: Internal error, no pointsizes for family \"%s\" with "
             "script \"%s\"\nand style \"%s\"",
             d->family.toLocal8Bit(), d->script.toLocal8Bit(), d->style.toLocal8Bit());
}

void FontDialog::updateScripts()
{
    d->scriptCombo->clear();
    d->scriptNames.clear();
    d->scriptNumbers.clear();
    for (int system = 0; system < WritingSystemCount; ++system) {
        const QString name
                = QFontDatabase::writingSystemName(QFontDatabase::WritingSystem(system));
        // Stops at the first number without a name, so the count above is an upper limit.
        if (name.isEmpty())
            break;
        d->scriptNames << name;
        d->scriptNumbers << system;
    }
    // QComboBox makes the first entry current by itself but emits activated for the user's picks
    // alone, so filling the box does not start scriptHighlighted.
    d->scriptCombo->addItems(d->scriptNames);
    if (d->scriptNames.isEmpty())
        warn("FontDialog::updateScripts: Internal error, no scripts for family \"%s\"",
             d->family.toLocal8Bit());
}

void FontDialog::showInLineEdit(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // Text is selected only in the field being used, and only if the widget style asks for it, so
    // that the next key typed replaces it.
    if (selectsAssociatedText(this) && edit->hasFocus())
        edit->selectAll();
}

// Refills the styles for the current family and keeps the choice as close as it can: the same name
// if listed, else the nearest slant and weight. Bold (700) in a family with just Regular (400) and
// Black (900) becomes Black, 200 away rather than 300.
void FontDialog::reselectStyle()
{
    // Copied first, because styleHighlighted overwrites d->style as soon as a row is highlighted.
    const QString remembered = d->style;
    updateStyles();
    int row = rowOfText(d->styleList, remembered);
    if (row < 0)
        row = nearestStyleRow(d->styleList, d->family, d->styleItalic, d->styleWeight);
    // Making the row current starts the rest of the chain through styleHighlighted, down to the
    // sizes and the sample.
    if (row >= 0)
        d->styleList->setCurrentItem(row);
}

void FontDialog::familyHighlighted(int index)
{
    familyHighlighted(d->familyList->text(index));
}

void FontDialog::familyHighlighted(const QString &family)
{
    showInLineEdit(d->familyEdit, d->familyList->currentText());
    d->family = family;
    const int script = d->scriptCombo->currentIndex();
    // During construction the script box is still empty: the family is stored and shown, and the
    // lists after it wait for the constructor's later call.
    if (d->scriptCombo->count() == 0 || script < 0)
        return;
    d->script = d->scriptNames.value(script);
    reselectStyle();
    // Replaces whatever the user typed into the sample field.
    d->sample->setText(QFontDatabase::writingSystemSample(
            QFontDatabase::WritingSystem(d->scriptNumbers.value(script))));
}

// The styles are looked up by family alone, so here reselectStyle refills the same rows; what a
// new script changes is the sample text.
void FontDialog::scriptHighlighted(int index)
{
    d->script = d->scriptNames.value(index);
    reselectStyle();
    d->sample->setText(QFontDatabase::writingSystemSample(
            QFontDatabase::WritingSystem(d->scriptNumbers.value(index))));
}

void FontDialog::scriptHighlighted(const QString &script)
{
    d->script = script;
    reselectStyle();
}

void FontDialog::styleHighlighted(const QString &style)
{
    showInLineEdit(d->styleEdit, style);
    d->style = style;
    // Remembered for reselectStyle, which falls back on them when the next family lacks a style of
    // this name.
    d->styleItalic = QFontDatabase::italic(d->family, style);
    d->styleWeight = QFontDatabase::weight(d->family, style);
    // Read before the sizes are refilled, because the row made current below stores its own size.
    // With 11 remembered and 9, 10 and 12 listed, the size becomes 12; with none remembered, the
    // first row is taken.
    const int remembered = d->size.toInt();
    updateSizes();
    if (d->sizeList->count() > 0)
        d->sizeList->setCurrentItem(nearestSizeRow(d->sizeList, remembered));
}

void FontDialog::sizeHighlighted(const QString &size)
{
    // Stored before the line edit shows it, so that its change notice does
    // not report the same font a second time.
    d->size = size;
    showInLineEdit(d->sizeEdit, size);
    const QFont font = selectedFont();
    d->sample->setFont(font);
    emit fontHighlighted(font);
}

void FontDialog::sizeChanged(const QString &text)
{
    bool isNumber = false;
    text.toInt(&isNumber);
    // An emptied or half-typed field keeps the last number, so the sample does not jump while the
    // user edits. Equal text means sizeHighlighted has stored and will report it. A size that is
    // not listed is accepted, and the list keeps its row.
    if (text == d->size || !isNumber)
        return;
    d->size = text;
    updateSample();
}

void FontDialog::updateSample()
{
    const QFont font = selectedFont();
    d->sample->setFont(font);
    emit fontHighlighted(font);
}

void FontDialog::emitSelectedFont()
{
    emit fontSelected(selectedFont());
}

QFont FontDialog::selectedFont() const
{
    int size = d->size.toInt();
    // Covers an empty size as well as a typed "0" or negative number.
    if (size <= 0)
        size = 12;
    QFont font = QFontDatabase::font(d->family, d->style, size);
    font.setStrikeOut(d->strikeOut->isChecked());
    font.setUnderline(d->underline->isChecked());
    return font;
}

void FontDialog::setFont(const QFont &font)
{
    // A blank row made current first, quietly, so that choosing the real
    // row always reports the highlight and refills the lists below it.
    auto *placeholder = new Q3ListBoxText(QString());
    // Appended at the end, so the family rows keep the indices they have in familyNames.
    d->familyList->insertItem(placeholder, -1);
    {
        const QSignalBlocker quiet(d->familyList);
        d->familyList->setCurrentItem(placeholder);
    }

    const auto wanted = splitFamily(font.family());
    // Qt 6 has no last-resort family of a font; the system's general font
    // is the family it falls back to last.
    const QString lastResort = lastResortFamily().toLower();
    const QString defaultFamily = font.defaultFamily().toLower();
    int exact = -1;
    int fallback = -1;
    int fallbackKind = 0;
    // An exact match of foundry and family ends the search. Until then the best substitute is
    // kept, and a later row replaces it only with a higher kind: 1 for the last-resort family, 2
    // for the font's default family, 3 for the wanted family from another foundry. Looking for
    // "Misc-Fixed", "Fixed [Other]" is held as kind 3 until "Fixed [Misc]" turns up.
    for (int row = 0; row < d->familyNames.size(); ++row) {
        const auto entry = splitFamily(d->familyNames[row]);
        if (entry == wanted) {
            exact = row;
            break;
        }
        int kind = 0;
        if (fallbackKind == 0 && entry.second == lastResort)
            kind = 1;
        else if (fallbackKind <= 1 && entry.second == defaultFamily)
            kind = 2;
        else if (fallbackKind <= 2 && entry.second == wanted.second)
            kind = 3;
        if (kind > fallbackKind) {
            fallbackKind = kind;
            fallback = row;
        }
    }
    // With neither match nor substitute the first family is taken; the check below covers an empty
    // list.
    const int row = exact >= 0 ? exact : (fallback >= 0 ? fallback : 0);
    if (row < d->familyNames.size())
        d->familyList->setCurrentItem(row);
    delete placeholder;

    // The style by the font's own name ("Book", "Regular"), else by the name
    // of the face it resolves to, else the style of the same slant and the
    // nearest weight: a generic name such as "Normal" names no listed style.
    int styleRow = -1;
    // The family's highlight has refilled the style list by now, so these names are looked up
    // among the new family's styles.
    for (const QString &name : { font.styleName(), QFontInfo(font).styleName(),
                                 QFontDatabase::styleString(font) }) {
        styleRow = rowOfText(d->styleList, name);
        if (styleRow >= 0)
            break;
    }
    if (styleRow < 0)
        styleRow = nearestStyleRow(d->styleList, d->family, font.italic(), font.weight());
    if (styleRow >= 0)
        d->styleList->setCurrentItem(styleRow);

    if (d->sizeList->count() > 0) {
        // QFontInfo gives a size in points even for a font set in pixels, whose own pointSize is
        // -1.
        const int points = QFontInfo(font).pointSize();
        d->sizeList->setCurrentItem(nearestSizeRow(d->sizeList, points));
        // Comes after the row is chosen, because highlighting writes the row's size into the
        // field. For 11 points with 10 and 12 listed, the row of 12 is highlighted first; then
        // "11" goes in and sizeChanged stores it, so the exact size wins.
        d->sizeEdit->setText(QString::number(points));
    }

    d->strikeOut->setChecked(font.strikeOut());
    d->underline->setChecked(font.underline());
    // Reports the font once more, now with strikeout and underline as set above.
    updateSample();
    showCurrentRows();
}

void FontDialog::showCurrentRows()
{
    for (ZorvanListBox *list : { d->familyList, d->styleList, d->sizeList })
        list->ensureCurrentVisible();
}

void FontDialog::showEvent(QShowEvent *event)
{
    ZorvanDialog::showEvent(event);
    // The lists get their height only now; a family chosen before showing
    // may lie far below the first rows.
    showCurrentRows();
}

// Lets the three edits steer their lists. The moving keys go from the edit to its list, while
// others, Home and End included, stay with the edit.
bool FontDialog::eventFilter(QObject *watched, QEvent *event)
{
    const std::pair<QLineEdit *, ZorvanListBox *> columns[] = {
        { d->familyEdit, d->familyList }, { d->styleEdit, d->styleList },
        { d->sizeEdit, d->sizeList } };
    for (const auto &[edit, list] : columns) {
        if (watched == edit && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
                || key == Qt::Key_PageDown) {
                const int before = list->currentItem();
                // The list is watched too, so this event passes through the filter again with the
                // list as its target; no branch takes a key press there, and it goes on to the
                // list.
                QApplication::sendEvent(list, event);
                if (list->currentItem() != before && selectsAssociatedText(this))
                    edit->selectAll();
                // Consumed whether or not the row changed, so the edit does not act on the key as
                // well.
                return true;
            }
        } else if (watched == edit && event->type() == QEvent::FocusIn) {
            if (selectsAssociatedText(this))
                edit->selectAll();
        } else if ((watched == list || watched == list->viewport())
                   && event->type() == QEvent::MouseButtonPress) {
            // The press is not consumed: the edit gets the focus and the list still receives the
            // click that selects a row.
            edit->setFocus();
        }
    }
    return ZorvanDialog::eventFilter(watched, event);
}
