// The settings file beside the executable and what the program keeps in it: typed single-key
// access, the window geometry, the states of the check items, and the window caption with the
// executable's name, version and date.
//
// Every routine that takes a settings path takes it last; only the empty path stands for
// DefaultIniPath(). Each key access opens the file, reads or writes one key and closes it again.
#pragma once

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

class QWidget;

// The fields of a split string, in order from the left.
using TarrayOfString = QStringList;

// The running executable's path with its extension replaced by ".INI" (appended when it has
// none); empty when the executable's path cannot be had.
[[nodiscard]] QString DefaultIniPath();

void IniWriteString(const QString &section, const QString &key, const QString &value, const QString &iniPath);
[[nodiscard]] QString IniReadString(const QString &section, const QString &key, const QString &defaultValue,
                                    const QString &iniPath);
// The value as IniReadString gives it, or nothing when the file, the section or the key is missing.
[[nodiscard]] std::optional<QString> IniReadStoredString(const QString &section, const QString &key,
                                                         const QString &iniPath);
void IniWriteInteger(const QString &section, const QString &key, std::int32_t value, const QString &iniPath);
[[nodiscard]] std::int32_t IniReadInteger(const QString &section, const QString &key,
                                          std::int32_t defaultValue, const QString &iniPath);
void IniWriteBool(const QString &section, const QString &key, bool value, const QString &iniPath);
[[nodiscard]] bool IniReadBool(const QString &section, const QString &key, bool defaultValue,
                               const QString &iniPath);

// The executable's file name without its last extension, letters as the path gives them.
[[nodiscard]] QString ExeBaseName();
// The executable's file version as "major.minor"; "65535.65535" when it carries none.
[[nodiscard]] QString ExeVersionText();
// The executable's last-write date in the pattern ("dd", "mm", "yyyy", "/" for the user's date
// separator); empty when the date cannot be read.
[[nodiscard]] QString ExeFileDateText(const QString &dateFormat);
// "NAME version | Quenlor ***{:- extra | date", the name upper-cased by the ASCII rule.
[[nodiscard]] QString BuildWindowCaption(const QString &extraText, const QString &dateFormat);

// Stores "left:top:width:height" under the form's object name in the section ExeBaseName(): the
// position of the window's frame and its outer size, frame included.
void SaveFormGeometry(QWidget *form, const QString &iniPath);
// Applies the stored geometry field by field, pulling the window back towards the work area; with
// nothing stored, the window keeps the place the system gives it and its own size, pulled back the
// same way. A field that is no integer text, or missing because the value has fewer than four
// fields, raises EConvertError; the fields before it stay applied.
void RestoreFormGeometry(QWidget *form, const QString &iniPath);
// The text cut at every occurrence of the separator; an empty last field is dropped.
[[nodiscard]] TarrayOfString SplitToArray(const QString &text, const QString &separator);

// The check states of the form's check items (its QActions whose object name contains "chk_"),
// kept in the section "CASES_A_COCHER" under each item's object name.
void SaveComponentStates(QWidget *form, const QString &iniPath);
void RestoreComponentStates(QWidget *form, const QString &iniPath);
