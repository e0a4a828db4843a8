/*
 * Joins folder and file name as they are and ends both INI lines with CRLF.
 */
#include "editions/memory/ClientIni.h"

#include "platform/memory/MemoryFileSystem.h"

void PutClientIni(MemoryFileSystem& drive, const std::string& folder, Edition edition) {
  drive.AddFile(folder + "KelLauncher.INI",
                "[KelLauncher]\r\nIp=" + std::string(ProfileOf(edition).brokerHost) + "\r\n");
}
