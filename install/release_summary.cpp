/*
 * Downloads summary.ini from the remote folder into the staging folder and reads from it the
 * config time stamp and this company's fix and quant package names. SaveUpdateInfo writes the
 * cfgTime, curVersion and quantVersion that ReadReleaseSummary filled into update.ini, so it must
 * run afterwards. Every package name passes IsUsablePackageStem before it is kept.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/installer_settings.h"
#include "install/install_log.h"
#include "install/package_stem.h"
#include "oss/iclient.h"

namespace {

// Reads a package name; one that could escape the staging folder or the remote folder counts as
// absent, so the run fails at that package instead of fetching or deleting what it names.
void ReadPackageStem(const char* section, const std::string& companyCode, const std::string& file,
                     char (&stem)[21]) {
    // The key is the company code within the section. The buffer holds at most 20 characters, so a
    // longer value comes back truncated, and an absent key gives an empty string.
    GetPrivateProfileStringA(section, companyCode.c_str(), "", stem, sizeof stem, file.c_str());
    // An empty result is kept as it is; only a non-empty name that fails the check is logged and
    // blanked.
    if (stem[0] && !IsUsablePackageStem(stem)) {
        WriteInstallLog((std::string("summary.ini: unusable package name in [") + section + "]").c_str());
        stem[0] = '\0';
    }
}

}  // namespace

bool IClient::ReadReleaseSummary() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    const std::string key = remoteFolder + "/summary.ini";
    const std::string file = settings.stagingFolder + "/summary.ini";
    // A failed download returns false before any field is touched.
    if (!DownloadObject(key.c_str(), file.c_str())) return false;

    char time[101] = {};
    GetPrivateProfileStringA("cfgstamp", "time", "", time, sizeof time, file.c_str());
    // A missing or non-numeric stamp reads as 0.
    cfgTime = _atoi64(time);
    ReadPackageStem("fixstamp", settings.companyCode, file, curVersion);
    ReadPackageStem("quant", settings.companyCode, file, quantVersion);
    hasQuant = quantVersion[0] != '\0';
    // Only a present quant package adds a step.
    if (hasQuant) ++stepCount;
    return true;
}

void IClient::SaveUpdateInfo() {
    InstallerSettings& settings = InstallerSettings::Instance();
    const std::string file = settings.stagingFolder + "\\update.ini";
    char time[101] = {};
    snprintf(time, sizeof time, "%lld", static_cast<long long>(cfgTime));
    WritePrivateProfileStringA("cfgstamp", "time", time, file.c_str());
    WritePrivateProfileStringA("version", "cur", curVersion, file.c_str());
    WritePrivateProfileStringA("version", "quant", quantVersion, file.c_str());
    settings.installedVersion = curVersion;
}
