#pragma once
// Small helpers the end-to-end tests share: JSON output parsed with Qt, and the stored
// settings of a program folder.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>

#include "settings/program_folders.h"
#include "settings/settings_file.h"

namespace halvane::e2e {

inline QJsonObject ParseObject(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject{};
}

inline std::string Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdString();
}

inline int Int(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toInt(-999);
}

inline SettingsReadResult StoredSettings(const std::filesystem::path& home) {
    return ReadSettingsFile(ProgramFolders{home}.SettingsFile());
}

} // namespace halvane::e2e
