// A file written beside the one it replaces and put in its place only once it is complete and on
// the disk, so that a failure at any point leaves the former file as it was. The bytes go straight
// to the descriptor: every failure comes back in the system's words (Qt reports a write cut short
// by a full disk or a size limit as "Unknown error", and ignores a failed flush on commit).
#pragma once

#include <optional>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

class ReplacingFile
{
public:
    enum class Fallback
    {
        None,
        // Where the folder takes no new file, a file its user may write is overwritten in place.
        InPlaceWhereFolderRefuses,
    };

    // The reason a step failed; nothing when it succeeded.
    using Failure = std::optional<QString>;

    explicit ReplacingFile(const QString &path, Fallback fallback = Fallback::None);
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Refuses what a direct write would refuse (a file its user may not write, a folder, a pipe or
    // a device in its place), then opens the new file.
    [[nodiscard]] Failure open();
    // Every byte, going on after a write cut short.
    [[nodiscard]] Failure write(QByteArrayView bytes);
    // Empties the new file, to write it again from its start.
    [[nodiscard]] Failure restart();
    // Flushes the new file to the disk, then puts it in the former one's place.
    [[nodiscard]] Failure commit();

private:
    // Drops the new file and gives the system's text for the error number.
    [[nodiscard]] QString abandon(int errorNumber);

    QString m_path;
    QSaveFile m_file;
};
