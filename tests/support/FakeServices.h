/*
 * Stands in for the TavelinCom services so tests can set answers through its public fields and
 * read back what the code under test did. Ini and registry lookups join section and key with a
 * slash into one map key. The registry calls share one piece of state, the last name given to
 * SetForcibleName, which later RegistryOpen and RegistrySubKeyDelete calls read, so a test sets it
 * before opening. File and folder calls act on the real disk through Qt.
 */
#pragma once

// A services object for tests: an ini file and a per-user store held in maps, a chosen temporary
// folder and process id, real file deletion, and a log of the registry calls. Everything else
// answers as an empty service would.

#include "platform/automation/TavelinCom.h"
#include "platform/filesystem/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>

namespace testsupport {

// A test fills or reads the public fields directly; none of them is reset between calls.
class FakeServices : public tavelin::TavelinCom {
public:
    QMap<QString, QString> ini;       // "Section/Key" -> value
    QMap<QString, QString> iniOrigin; // "Section/Key" -> the include file it stands in; none: the program's own
    QMap<QString, QString> registry;  // "Section/Key" -> value
    // Checked only against the name last given to SetForcibleName, at the time RegistryOpen runs.
    QSet<QString> unopenable;         // forced names whose key cannot be opened
    // Each entry is one line of text, e.g. SetRegistry("Printer", "Name", "X") adds "SetRegistry
    // Printer/Name=X".
    QStringList calls;                // registry calls in order, with their arguments
    QString temporaryFolder;
    std::int32_t processId = 1;
    QObject* appInfo = nullptr;

    // A key absent from the map yields an empty string, so a missing key and an empty value look
    // the same here.
    QString GetInitFile(const QString& s, const QString& k) override { return ini.value(s + '/' + k); }
    // A key in the map stands in the program's own file unless iniOrigin names another.
    QString GetInitFileOrigin(const QString& s, const QString& k) override
    {
        // A key not in the map has no origin, which lets a test tell a missing key from one that
        // is present.
        if (!ini.contains(s + '/' + k))
            return {};
        // The fallback path is built from GetAppPath and GetAppExeName, both of which answer empty
        // here.
        return iniOrigin.value(s + '/' + k, QDir(GetAppPath()).filePath(GetAppExeName() + QStringLiteral(".ini")));
    }
    QString GetInitFileFault() override { return {}; }
    QString GetRegistry(const QString& s, const QString& k) override { return registry.value(s + '/' + k); }
    void SetRegistry(const QString& s, const QString& k, const QString& v) override
    {
        // Logged first, then stored, so a later GetRegistry for the same section and key returns
        // v.
        calls << QStringLiteral("SetRegistry %1/%2=%3").arg(s, k, v);
        registry[s + '/' + k] = v;
    }
    void SetForcibleName(const QString& name) override
    {
        calls << QStringLiteral("SetForcibleName ") + name;
        forcible_ = name;
    }
    std::int32_t RegistryOpen() override
    {
        // Before any SetForcibleName the forced name is empty, so an empty name in unopenable
        // makes this fail. With SetForcibleName("A") and unopenable {"A"}, this logs "RegistryOpen
        // -1" and returns -1.
        const std::int32_t handle = unopenable.contains(forcible_) ? -1 : 7;
        calls << QStringLiteral("RegistryOpen %1").arg(handle);
        return handle;
    }
    std::int32_t RegistrySubKeyDelete(std::int32_t h, const QString& k) override
    {
        // Handle 7, forced name "Root" and key "Sub" give "RegistrySubKeyDelete 7 Root\Sub". It
        // reports success whatever handle it gets, even -1.
        calls << QStringLiteral("RegistrySubKeyDelete %1 %2\\%3").arg(h).arg(forcible_, k);
        return 0;
    }
    std::int32_t RegistryClose(std::int32_t h) override
    {
        calls << QStringLiteral("RegistryClose %1").arg(h);
        return 0;
    }
    void CatalogVolatileSection(const QString& s) override { calls << QStringLiteral("CatalogVolatileSection ") + s; }
    // Kept as given and not logged; a test reads it back from appInfo.
    void SetAppInfo(QObject* info) override { appInfo = info; }

    std::int32_t GetProcessID() override { return processId; }
    QString TemporaryFolder() override { return temporaryFolder; }
    QString GetAbsolutePathName(const QString& p) override { return QFileInfo(p).absoluteFilePath(); }
    // Actually removes the file; a failed removal is ignored.
    void DeleteFile(const QString& p) override { QFile::remove(p); }
    bool FileExists(const QString& p) override { return QFileInfo(p).isFile(); }
    bool FolderExists(const QString& p) override { return QFileInfo(p).isDir(); }
    void CreateFolder(const QString& p) override { QDir().mkpath(p); }
    void DeleteFolder(const QString& p) override
    {
        // QDir with an empty path means the current directory, so without this guard an empty path
        // would delete the working folder's contents.
        if (!p.isEmpty())
            QDir(p).removeRecursively();
    }
    tavelin::StringArray GetSubFoldersPath(const QString& p) override
    {
        QStringList paths;
        // Returns full paths rather than bare names, leaving out "." and "..".
        for (const QString& name : QDir(p).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            paths << QDir(p).filePath(name);
        return paths;
    }
    tavelin::FolderObject GetFolder(const QString& p) override
    {
        // Makes a new Folder over the path on every call.
        return std::make_shared<platform::filesystem::Folder>(p);
    }

    // From here on, each member gives a fixed answer whatever its input, -1 standing for a failed
    // handle or size.
    QVariant Invoke(const QString&, QVariantList&) override { return {}; }
    void SetCaption(const QString&) override {}
    QString GetAppPath() override { return {}; }
    QString GetAppExeName() override { return {}; }
    std::int32_t RegistrySubKeyCreate(std::int32_t, const QString&, bool) override { return -1; }
    std::int32_t RegistrySubKeyOpen(std::int32_t, const QString&) override { return -1; }
    std::int32_t RegistrySubKeyClose(std::int32_t) override { return 0; }
    std::int32_t RegistrySetValue(std::int32_t, const QString&, const QString&) override { return 0; }
    QString RegistryGetValue(std::int32_t, const QString&) override { return {}; }
    QString RegistryGetAllValues(std::int32_t) override { return {}; }
    std::int32_t RegistryDeleteValue(std::int32_t, const QString&) override { return 0; }
    QString GetRegistryAllValues(const QString&) override { return {}; }
    void DelKeyRegistry(const QString&, const QString&) override {}
    void DelSectionRegistry(const QString&) override {}
    QString GetInitFileSection(const QString&) override { return {}; }
    void AlternateKeyWordKeep(const QString&, const QString&) override {}
    // Hands its input back unchanged, as SmartTrim does too.
    QString AlternateKeyWordApply(const QString& s) override { return s; }
    void CriticalMessage(const QString&) override {}
    std::int16_t QuestionMessage(const QString&, std::int32_t) override { return 0; }
    void InformationMessage(const QString&) override {}
    QString SmartTrim(const QString& s) override { return s; }
    void CopyFile(const QString&, const QString&) override {}
    void CopyFolder(const QString&, const QString&) override {}
    void CopyHereFromZip(const QString&, const QString&) override {}
    void CopyHereToZip(const QString&, const QString&) override {}
    tavelin::TextStreamObject CreateTextFile(const QString&) override { return {}; }
    void CreateTextFileAndWrite(const QString&, const QString&) override {}
    void CreateZipFile(const QString&) override {}
    bool DriveExists(const QString&) override { return false; }
    QString GetBaseName(const QString&) override { return {}; }
    QString GetDrive(const QString&) override { return {}; }
    QString GetDriveName(const QString&) override { return {}; }
    QString GetExtensionName(const QString&) override { return {}; }
    tavelin::FileObject GetFile(const QString&) override { return {}; }
    QString GetFileDateTime(const QString&) override { return {}; }
    QString GetFileName(const QString&) override { return {}; }
    std::int32_t GetFileSize(const QString&) override { return -1; }
    tavelin::StringArray GetFilesPath(const QString&) override { return {}; }
    QString GetParentFolderName(const QString&) override { return {}; }
    void MoveFile(const QString&, const QString&) override {}
    void MoveFolder(const QString&, const QString&) override {}
    QVariant SetCurrentDirectory(const QString&) override { return {}; }
    void DebugLevelForm() override {}
    // Reports that the output was written, though nothing is written.
    bool DebugOut(QVariant, std::int16_t) override { return true; }
    void DebugFileFlash() override {}
    std::int16_t DebugLevelSet(std::int16_t) override { return 0; }
    void DebugFlashSet(bool) override {}
    void SnapShot(QVariant) override {}

private:
    // Written only by SetForcibleName and read by RegistryOpen and RegistrySubKeyDelete.
    QString forcible_;
};

} // namespace testsupport
