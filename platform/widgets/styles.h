// The style manager: style sheets kept in a folder (the resources by default) under the name of
// their style, looked up with letter case ignored and applied to the whole application.
#pragma once

#include <optional>
#include <QString>

class Styles
{
public:
    explicit Styles(QString folder = QStringLiteral(":/styles"));

    // The style sheet of the style so named, from the file "<name>.qss" in the folder.
    [[nodiscard]] std::optional<QString> findStyleSheet(const QString &name) const;
    // Applies the style; when there is none of that name, shows the style error and leaves the
    // look as it is. Gives whether the style was applied.
    bool trySetStyle(const QString &name) const;

private:
    QString m_folder;
};
