// A whole file held in memory for the binary editor, with its path and the
// read-only, fixed-size and modified flags. Read-only implies fixed-size.
#pragma once

#include "binaryedit/binaryeditinterface.h"
#include "binaryedit/bytegapbuffer.h"

#include <functional>

class FileBinaryEdit : public BinaryEditInterface
{
public:
    // Positions are 32-bit and the editor treats positions just below the
    // 32-bit limit as steps below 0, so the data stay below this size: a
    // longer file is not read, and no edit grows the data to it.
    static constexpr uint32_t sizeLimit = 0xFFFF0000u;

    explicit FileBinaryEdit(const Path &path = Path());

    uint32_t size() const override { return uint32_t(m_data.size()); }
    void byteAt(uint32_t position, uint8_t &byte, bool &valid) const override;
    bool overwriteByte(uint32_t position, uint8_t byte) override;
    bool insertByte(uint32_t position, uint8_t byte) override;
    bool removeByte(uint32_t position) override;
    bool save() override;
    bool saveAs(const Path &path) override;
    Path path() const override { return m_path; }
    void setPath(const Path &path) override { m_path = path; }
    bool toggleReadOnly() override;
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const override { return m_readOnly; }
    bool setFixedSize(bool fixedSize) override;
    bool isFixedSize() const override { return m_fixedSize; }
    bool resize(uint32_t count) override;
    int indexOf(uint8_t byte) const override { return indexOf(byte, 0); }
    int indexOf(uint8_t byte, uint32_t start) const override;
    // Data at or above the size limit are cut to just below it.
    void setData(const QByteArray &data) override;
    bool isModified() const override { return m_modified; }
    void clearModified() override { m_modified = false; }
    bool insertBytes(uint32_t position, const QByteArray &bytes) override;
    int64_t find(uint8_t byte, uint32_t from, uint32_t to) const override;

    QString saveError() const override { return m_saveError; }

    QByteArray data() const { return m_data.toByteArray(); }
    // The file was not read because it is at or above the size limit.
    bool tooLarge() const { return m_tooLarge; }

    // Asked before saving under a new name whether to go on (replacing an
    // existing file, creating a missing folder); when unset, the checked
    // file's questions (ZorvanCheckedFile::confirmWrite) are put to the user.
    using ConfirmWrite = std::function<bool(const QString &path)>;
    static void setConfirmWrite(ConfirmWrite confirm);

private:
    bool writeTo(const Path &path);

    ByteGapBuffer m_data;
    Path m_path;
    bool m_readOnly = false;
    bool m_fixedSize = false;
    bool m_modified = false;
    bool m_tooLarge = false;
    QString m_saveError;
};
