#pragma once

// Read-only access to the client's ini file: one value or one section, followed through the
// include files listed in [Include], with keyword substitution on every text read.

#include "TavelinComObject.h"

#include <QString>

namespace tavelin {

// The client program's folder, "/", its file name and ".ini". Raises before SetAppInfo.
QString DefaultIniFile(const TavelinComState& state);

// An empty file names the default ini file. A client's read has depth 0; an [Include] entry is read at 99.
// An include file that is missing or refused (not a regular file, too large) is skipped and named
// in the object's debug log.
QString IniValueRead(TavelinComObject& self, const QString& section, const QString& key, const QString& file,
                     int depth);
// The file in which the value that a client's read of the key finds stands, the default ini file
// or an include file, as the reader names it; empty when no file has the key.
QString IniValueOrigin(TavelinComObject& self, const QString& section, const QString& key);
QString IniSectionRead(TavelinComObject& self, const QString& section, const QString& file, int depth);
// The first file the client's reads reach, the default ini file and then its include files as
// the reads follow them, that cannot be read whole, named with what is wrong with it; "" when
// none. Include files the reads skip (missing, not to be opened, no regular file) are passed over.
QString IniFileFault(TavelinComObject& self);

// Registers "%name%" (letter case ignored) or changes its value.
void KeyWordKeep(TavelinComState& state, const QString& name, const QString& value);
QString KeyWordApply(const TavelinComState& state, const QString& text);

} // namespace tavelin
