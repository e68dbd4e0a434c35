// The frame buffer window: shows a block of target memory as a picture. The
// user gives the width and height in pixels and an address expression; the
// window reads width x height 32-bit elements (0x00RRGGBB, filling the
// picture row by row from the top left) and shows them, or a small badge
// saying why it cannot.
#pragma once

#include "debugviews/displaywindow.h"
#include "foundation/debugger/memorydump.h"

#include <QImage>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

class FrameBufferWindow : public DisplayWindow, public MemoryDump
{
    Q_OBJECT
    Q_PROPERTY(int bufferWidth READ bufferWidth WRITE setBufferWidth)
    Q_PROPERTY(int bufferHeight READ bufferHeight WRITE setBufferHeight)
    Q_PROPERTY(QString addressText READ addressText WRITE setAddressText)
    Q_PROPERTY(QString addressSpace READ addressSpace WRITE setAddressSpace)
public:
    static constexpr int MaxWidth = 1280;
    static constexpr int MaxHeight = 1024;

    explicit FrameBufferWindow(QWidget *parent = nullptr, const char *name = "FrameBuffer");
    ~FrameBufferWindow() override;

    // -1 while the box holds no valid value.
    int bufferWidth() const { return m_width; }
    int bufferHeight() const { return m_height; }
    void setBufferWidth(int width);
    void setBufferHeight(int height);
    QString addressText() const;
    void setAddressText(const QString &text);
    QString addressSpace() const;
    void setAddressSpace(const QString &space);

    QLineEdit *widthBox() const { return m_widthBox; }
    QLineEdit *heightBox() const { return m_heightBox; }
    QLineEdit *addressBox() const { return m_addressBox; }
    QLabel *imageLabel() const { return m_label; }
    QWidget *contentWidget() const { return m_content; }
    quint32 address() const { return m_address; }
    // The picture last read; null before the first read.
    const QImage *image() const { return m_image.get(); }
    // The badge's text; empty while the label shows a picture.
    QString message() const { return m_message; }

    // A box's text as a dimension: -1 unless a decimal number in 1..limit.
    static int dimension(const QString &text, int limit);

    void update() override;
    using QWidget::update;

    void begin(quint32 start, int count) override;
    void addEntry(int position, quint64 value) override;

public slots:
    void spaceSelected(int index);
    void evaluate();
    void addressSpaceChanged(int index);
    void reset() override;
    void onConnect() override;

private:
    // Reads the picture at the kept address into the image and shows it.
    void read();
    void showMessage(const QString &text);
    void fillAddressSpaces();

    QLineEdit *m_widthBox;
    QLineEdit *m_heightBox;
    QLineEdit *m_addressBox;
    QComboBox *m_spaceBox;
    QWidget *m_content;
    QLabel *m_label;
    int m_width = -1;
    int m_height = -1;
    quint32 m_address = 0;
    std::unique_ptr<QImage> m_image;
    QString m_message;
    bool m_evaluating = false;
};
