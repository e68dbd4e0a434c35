/*
 * Draws and edits one property row over a PropertyValue it does not own. Painting reads the value
 * afresh through valueText, showsNone and tag, so a change needs only a repaint. Edits reach the
 * value by the drop-down list or target selector, committed by setValue, or by a modal dialog run
 * on a clone. Each of these paths stores first, then repaints, then tells the view through
 * propertyValueChanged. Badge, origin tip and value sorting apply to project values alone,
 * recognised by a dynamic_cast to ProjectPropertyValue.
 */
#include "projectwindow/propertylistviewitem.h"

#include "foundation/debugprint.h"
#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineargradient.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "projectwindow/propertyeditor.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/targetselectionwidget.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QPainter>

#include <memory>

namespace {

const QColor gridLineColor() { return QColor(224, 224, 224); }

// "solution ", "project ", "folder ", "file ": how an origin tip names the
// element a setting comes from.
QString elementKindWord(const ProjectElement *element)
{
    const QString kind = elementKindText(element);
    // The trailing blank belongs to the word, so an element of no known kind adds nothing and the
    // tip has no double space.
    return kind.isEmpty() ? kind : kind.toLower() + QLatin1Char(' ');
}

// Both parts must match: a setting on the same element but in another configuration, such as
// "Common" while the value is for "Debug", counts as inherited.
bool isOwnHit(const PropertyTraceEntry &hit, const ProjectPropertyValue *value)
{
    return hit.element == value->element() && hit.configuration == value->configuration();
}

// The types whose zero may be replaced by the special text in valueText. Hexadecimal belongs here,
// although it is not given thousands formatting there.
bool isIntegerType(int type)
{
    return type == PropertyClass::Integer || type == PropertyClass::HexInteger
            || type == PropertyClass::BoundedInteger;
}

// Qt reports a point size of -1 for a font sized in pixels, so that case scales the pixel size
// instead. 10 pt gives 9 pt; 12 px gives 10 px after truncation, and the result never falls below
// 1.
QFont badgeFontOf(const QFont &viewFont)
{
    QFont font = viewFont;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.9)));
    return font;
}

} // namespace

PropertyListViewItem::PropertyListViewItem(Q3ListViewItem *category, Q3ListViewItem *after,
                                           PropertyValue *value, bool badge)
    : AdornedListViewItem(category, after)
    , PropertyAcceptorInterface(value)
    , m_value(value)
    , m_badge(badge)
{
}

void PropertyListViewItem::refresh()
{
    repaint();
}

PropertyListViewItem::~PropertyListViewItem()
{
    m_value = nullptr;
}

PropertyListView *PropertyListViewItem::propertyListView() const
{
    // Null while the row is in no list or in a list of another kind, so callers test the result.
    return qobject_cast<PropertyListView *>(listView());
}

QString PropertyListViewItem::text(int column) const
{
    if (column < 1)
        return m_value && m_value->propertyClass() ? m_value->propertyClass()->shortText()
                                                    : QString();
    return AdornedListViewItem::text(column);
}

void PropertyListViewItem::setText(int column, const QString &text)
{
    if (column == 0) {
        debugPrintf("warning", 0x2,
                    "Can't set text of column 0 in PropertyListViewItem::setText()");
        return;
    }
    AdornedListViewItem::setText(column, text);
}

int PropertyListViewItem::width(const QFontMetrics &metrics, const Q3ListView *view,
                                int column) const
{
    const int w = AdornedListViewItem::width(metrics, view, column);
    // Rows under a category are painted further in than category-level ones, so their first column
    // asks for 20 more pixels.
    return column == 0 && Q3ListViewItem::parent() ? w + 20 : w;
}

// Sorting by the value column groups rows instead of comparing value texts: values that are not
// project values come first, then modified project values, then the other project values. Within a
// group the short text in column 0 decides. The rtti test has to come before the static_cast,
// since other kinds of row can be siblings.
int PropertyListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    auto *row = other && other->rtti() == Rtti ? static_cast<PropertyListViewItem *>(other)
                                                : nullptr;
    if (column != 1 || !row)
        return AdornedListViewItem::compare(other, column, ascending);
    const auto *mine = dynamic_cast<const ProjectPropertyValue *>(m_value);
    const auto *theirs = dynamic_cast<const ProjectPropertyValue *>(row->m_value);
    if (mine && !theirs)
        return 1;
    if (!mine && theirs)
        return -1;
    if (mine && theirs) {
        const bool a = mine->isModified();
        const bool b = theirs->isModified();
        if (a != b)
            return a ? -1 : 1;
    }
    return AdornedListViewItem::compare(other, 0, ascending);
}

void PropertyListViewItem::setup()
{
    // Goes straight to Q3ListViewItem and passes over the adorned base class.
    Q3ListViewItem::setup();
}

// Walks the trace in its given order and stops at the first setting that is not the value's own.
// An own hit followed by one from the solution gives "modified;inherits"; a foreign hit at the
// front gives "inherits" alone, because nothing after it is looked at.
QString PropertyListViewItem::tag(int column, int index) const
{
    const auto *value = dynamic_cast<const ProjectPropertyValue *>(m_value);
    if (!m_badge || column != 1 || index != 0 || !value)
        return QString();
    QString badge;
    for (const PropertyTraceEntry &hit : value->inheritedValues()) {
        if (!hit.element)
            continue;
        if (isOwnHit(hit, value)) {
            badge = QStringLiteral("modified");
            continue;
        }
        badge = badge.isEmpty() ? QStringLiteral("inherits") : badge + QStringLiteral(";inherits");
        break;
    }
    return badge;
}

// Unlike tag, this goes through the whole trace and adds a line for each foreign setting, for
// example "Yes" from project in Debug configuration. The line break is HTML, so the text has to be
// shown as rich text.
QString PropertyListViewItem::originText() const
{
    const auto *value = dynamic_cast<const ProjectPropertyValue *>(m_value);
    if (!value)
        return QString();
    QString text;
    for (const PropertyTraceEntry &hit : value->inheritedValues()) {
        if (!hit.element || isOwnHit(hit, value))
            continue;
        text += QLatin1Char('"') + hit.value + QStringLiteral("\" from ")
                + elementKindWord(hit.element) + QStringLiteral("in ") + hit.configuration
                + QStringLiteral(" configuration<br/>");
    }
    return text;
}

QString PropertyListViewItem::valueText() const
{
    const PropertyClass *cls = m_value ? m_value->propertyClass() : nullptr;
    if (!cls)
        return QString();
    const QString raw = m_value->toString();
    if (raw.isEmpty())
        return QString();
    const int type = cls->type();
    if (type == PropertyClass::Font || type == PropertyClass::FontAlternative) {
        const QFont font = m_value->toFont();
        QString text = QStringLiteral("%1, %2pt").arg(font.family()).arg(font.pointSize());
        // Weights above Medium count as bold, so DemiBold does too, and an oblique style counts as
        // italic. A bold 10 point Arial reads "Arial, 10pt, Bold".
        const bool bold = font.weight() > QFont::Medium;
        const bool italic = font.style() != QFont::StyleNormal;
        if (bold && italic)
            text += QStringLiteral(", Bold Italic");
        else if (bold)
            text += QStringLiteral(", Bold");
        else if (italic)
            text += QStringLiteral(", Italic");
        return text;
    }
    // The special text replaces the number completely: it returns before the suffix is added, so a
    // zero shown as "Unlimited" would not become "Unlimited ms".
    if (isIntegerType(type) && m_value->toInt() == 0 && !cls->specialValueText().isEmpty())
        return cls->specialValueText();
    QString text = raw;
    // The cell is one line high, so line breaks are taken out and "a", newline, "b" shows as "ab".
    // Only the shown text changes; the stored value keeps its breaks.
    if (type == PropertyClass::Text)
        text.remove(QLatin1Char('\n'));
    else if (type == PropertyClass::Integer || type == PropertyClass::BoundedInteger)
        text = formatThousands(m_value->toInt());
    if (!cls->suffix().isEmpty())
        text += QLatin1Char(' ') + cls->suffix();
    return text;
}

// A row without a value or property class is not "None" either; it is painted empty.
bool PropertyListViewItem::showsNone() const
{
    const PropertyClass *cls = m_value ? m_value->propertyClass() : nullptr;
    return cls && cls->type() != PropertyClass::AccumulatingList && m_value->toString().isEmpty();
}

void PropertyListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column,
                                     int width, int)
{
    // The in-place editors are placed again at each paint, so they follow changes in the row's
    // position and column widths.
    layoutAdornments();
    Q3ListView *view = listView();
    const int h = height();
    const int margin = column == 0 && Q3ListViewItem::parent() ? 15 : 4;
    painter->save();
    const QRect cell(0, 0, width, h);
    if (view && view->currentItem() == this)
        paintSelection(painter, palette, cell);
    else
        painter->fillRect(cell, palette.color(QPalette::Base));

    auto *zorvanView = qobject_cast<ZorvanListView *>(view);
    QFont font = zorvanView ? zorvanView->cellFont(column, isBold(), isUnderline(), isFixedFont())
                            : (view ? view->font() : painter->font());
    painter->setFont(font);

    int x = margin;
    const QPixmap *picture = pixmap(column);
    // A row without a picture of its own gets the grey dot in the first column, and the text moves
    // right by the picture's width plus 4.
    if (!picture && column == 0)
        picture = greyDotPixmap();
    if (picture && !picture->isNull()) {
        painter->drawPixmap(x, (h - picture->height()) / 2, *picture);
        x += picture->width() + 4;
    }
    const int align = Qt::AlignLeft | Qt::AlignVCenter;
    const QRect textArea(x, 0, std::max(0, width - x), h);
    if (column == 1 && m_value && m_value->propertyClass()) {
        const bool readOnly = m_value->isReadOnly();
        const QColor pen = readOnly ? palette.color(QPalette::Mid) : QColor(Qt::black);
        QString shown = valueText();
        if (showsNone()) {
            QFont italic = font;
            italic.setItalic(true);
            painter->setFont(italic);
            shown = QStringLiteral("None");
        }
        painter->setPen(pen);
        painter->drawText(textArea, align, shown);
        // Measured while the italic font may still be set, so that the badge clears "None" as it
        // was drawn. Restoring the font before this line would measure the wrong text.
        const int textWidth = shown.isEmpty() ? 0 : painter->fontMetrics().horizontalAdvance(shown);
        painter->setFont(font);
        // At most one badge text is painted, the first that is not empty. With the text starting
        // at 4 and 60 wide, the gap of 8 puts the badge at 72; an empty list has no text and no
        // gap, so its badge starts at 4.
        for (int index = 0; index < 3; ++index) {
            const QString badge = tag(1, index);
            if (badge.isEmpty())
                continue;
            const int gap = shown.isEmpty() && index == 0 ? 0 : 8;
            const ZorvanLinearGradient gradient = selectionGradient(
                    view && view->hasFocus(), isSelected(), view && view->currentItem() == this);
            gradient.paintText(painter, badge, badgeFontOf(view ? view->font() : font),
                               QRect(QPoint(x + textWidth + gap, 0), QPoint(width - 1, h - 1)),
                               align, 5, 0, 7, -1, 0);
            break;
        }
    } else {
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(textArea, align, text(column));
    }
    painter->setPen(gridLineColor());
    painter->drawLine(-99, h - 1, width, h - 1);
    if (column > 0)
        painter->drawLine(0, 0, 0, h - 1);
    painter->restore();
}

void PropertyListViewItem::showAdornments()
{
    PropertyClass *cls = m_value ? m_value->propertyClass() : nullptr;
    if (!cls || m_value->isReadOnly() || !listView())
        return;
    // An editor registered by the main window wins over the type's usual one. editProperty makes
    // the same test, so the button shown here and the editor it opens agree; change both together.
    if (mainWindow && mainWindow->hasPropertyEditor(cls)) {
        createEllipsisButton();
    } else {
        switch (cls->type()) {
        case PropertyClass::Boolean:
        case PropertyClass::Enumeration:
            if (cls->enumerateNotes().isEmpty())
                createDropDownButton();
            else
                createEllipsisButton();
            break;
        case PropertyClass::HexInteger:
        case PropertyClass::Text:
        case PropertyClass::ExistingFile:
        case PropertyClass::ExistingFileAlternative:
        case PropertyClass::Directory:
        case PropertyClass::NewFileName: {
            createLineEditWithButton();
            // Filling the line edit is not a user's edit, so its change signals are held back.
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->setText(m_value->toString());
            break;
        }
        default:
            createEllipsisButton();
            break;
        }
    }
    layoutAdornments();
}

// Only booleans and enumerations without notes, and without an editor from the main window, open a
// list in place. Everything else goes to the dialog.
void PropertyListViewItem::editProperty()
{
    PropertyClass *cls = m_value ? m_value->propertyClass() : nullptr;
    if (!cls)
        return;
    const int type = cls->type();
    if ((mainWindow && mainWindow->hasPropertyEditor(cls))
        || (type != PropertyClass::Boolean && type != PropertyClass::Enumeration)
        || !cls->enumerateNotes().isEmpty()) {
        editPropertyUsingDialog();
        return;
    }
    // A press that closed the open list (the base swallows it) must not
    // open it again.
    if (listBox())
        return;
    const QStringList choices = cls->enumerates();
    if (!choices.isEmpty())
        openListBox(choices, m_value->toInt());
}

void PropertyListViewItem::editPropertyUsingDialog()
{
    if (!m_value)
        return;
    // The copy is bound to the same place, so storing into it writes the
    // model; an environment option answers itself and is not deleted.
    PropertyValue *copy = m_value->clone();
    // Owns the clone only when it is a separate object; a value that returned itself must survive
    // this function. A null clone makes the edit fall back to the row's own value.
    std::unique_ptr<PropertyValue> owned(copy != m_value ? copy : nullptr);
    PropertyValue *target = copy ? copy : m_value;
    QString text;
    bool accepted = false;
    target->edit(text, accepted);
    if (!accepted)
        return;
    target->setValue(text);
    repaint();
    // The view is given the row's own value and not the copy, which is destroyed on return.
    if (PropertyListView *view = propertyListView())
        view->propertyValueChanged(m_value);
    // An open line edit still holds the text from before the dialog, so it is loaded again, with
    // signals blocked to keep this from counting as typing.
    if (lineEdit()) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(m_value->toString());
    }
}

// Does nothing when neither a list nor a selector is open.
void PropertyListViewItem::setValue()
{
    if (ZorvanListBox *box = listBox()) {
        // The text is taken before the list is closed, because the box is not to be used after
        // that. The selector below follows the same order.
        const QString text = box->currentText();
        closeListBox();
        setValue(text);
        return;
    }
    if (auto *selector = qobject_cast<TargetSelectionWidget *>(targetSelector())) {
        const QString text = selector->choice();
        closeTargetSelector();
        setValue(text);
    }
}

void PropertyListViewItem::setValue(const QString &text)
{
    if (!m_value)
        return;
    m_value->setValue(text);
    valueStored();
}

// Stores into the value it is given, which need not be the row's own; the repaint and the notice
// to the view still concern the row's own value.
void PropertyListViewItem::setValue(PropertyValue *value, const QString &text)
{
    if (!value)
        return;
    value->setValue(text);
    valueStored();
}

// Call this only after the value is stored: both the repaint and the view's handler read the new
// state.
void PropertyListViewItem::valueStored()
{
    repaint();
    if (PropertyListView *view = propertyListView())
        view->propertyValueChanged(m_value);
}
