// How an HTML dialog looks and where it goes, read from a short style-like
// text ("width: 40em; aspect-ratio: four-by-three; alignment: top"), and the
// one function that turns it into the dialog's rectangle.
#pragma once

#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>

enum class DialogPropertyUnit { Pixels = 0, Ems = 1, Percent = 2, Auto = 3, Text = 4 };

struct DialogProperty
{
    QString value;
    DialogPropertyUnit unit = DialogPropertyUnit::Pixels;

    bool operator==(const DialogProperty &other) const = default;
};

class WebViewDialogProperties : public QMap<QString, DialogProperty>
{
public:
    WebViewDialogProperties() = default;
    // Parts separated by ';', each "name: value"; unquoted values are
    // lower-cased and lose their unit suffix, quoted ones are kept as text.
    explicit WebViewDialogProperties(const QString &text);

    // The value of the property, empty when it is absent.
    QString text(const QString &name) const { return value(name).value; }
};

// What the geometry depends on besides the properties.
struct DialogGeometryInput
{
    QRect available;        // the available desktop area of the dialog's screen
    QRect desktop;          // the whole desktop, all screens
    int averageCharWidth = 0;
    int lineHeight = 0;
    QSize contentsSize;     // the page's contents, for "auto"
    bool hasName = false;   // only named dialogs remember their geometry
    QRect remembered;       // the stored rectangle; null when none
};

struct DialogGeometry
{
    QRect rect;
    bool resizable = true;
    bool resizeSaved = false;
    bool positionSaved = false;
    bool debugEnabled = false;
    bool hasOpacity = false;
    double opacity = 1.0;

    // Whether the remembered rectangle is read and written.
    bool remembers(bool hasName) const { return hasName && (resizeSaved || positionSaved); }
};

DialogGeometry computeDialogGeometry(const WebViewDialogProperties &properties,
                                     const DialogGeometryInput &input);
