// Reads a source file line by line for the tools that scan files (outline,
// find in files), from the buffer of an editor that has the file open when
// there is one, so that they see unsaved changes. A file on disk is read
// with one read and decoded once; lines end at "\n", a "\r" before it is
// dropped.
#pragma once

#include "foundation/path.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class CodeEditBuffer;

class SourceReader
{
public:
    // Larger files are not read (a search over a folder must not load a
    // disk image into memory).
    static constexpr qint64 maxFileSize = qint64(512) << 20;

    // How a file on disk is held: decoded at once, or, when it is UTF-8
    // (with or without a byte order mark), as the bytes read until decode()
    // is called, so that a search can look at the bytes first.
    enum class Decoding { Whole, Utf8Later };

    // With readBuffer, a file on disk is read into that array, which keeps
    // its room from file to file (a search reads thousands of files; each
    // new buffer costs the system fresh pages). Files larger than
    // maxReusedBuffer get a buffer of their own, so the array a caller keeps
    // never holds more than that.
    static constexpr qsizetype maxReusedBuffer = qsizetype(4) << 20;
    explicit SourceReader(const Path &path, Decoding decoding = Decoding::Whole,
                          QByteArray *readBuffer = nullptr);
    SourceReader(const CodeEditBuffer &buffer, int tabSize);
    ~SourceReader();

    // False at the end, or when the file could not be opened.
    bool readLine(QString &line);
    // The same without a copy: the view stays valid while the reader lives
    // and its editor's text is unchanged.
    bool readLine(QStringView &line);
    bool isOpen() const;
    // A file read into memory: its whole text and where reading stands, so
    // that a search can look over many lines at once. False for an editor's
    // buffer.
    bool hasText() const { return m_open && !m_buffer && !m_undecoded; }
    // A UTF-8 file held as its bytes; position() then counts bytes.
    bool hasBytes() const { return m_undecoded; }
    QByteArrayView bytes() const { return m_bytes; }
    // Decodes the bytes held; reading starts again from the first line.
    void decode();
    QStringView text() const { return m_text; }
    qsizetype position() const { return m_position; }
    // Goes on at position (a line start, or the end), lines more read.
    void advance(qsizetype position, int lines)
    {
        m_position = position;
        m_linesRead += lines;
    }
    int linesRead() const { return m_linesRead; }
    int tabSize() const { return m_tabSize; }
    const Path &path() const { return m_path; }

private:
    const CodeEditBuffer *m_buffer = nullptr;
    bool m_open = false;
    bool m_undecoded = false;
    QString m_text;
    QByteArray m_bytes;
    qsizetype m_position = 0;
    Path m_path;
    int m_linesRead = 0;
    int m_tabSize = 8;
};
