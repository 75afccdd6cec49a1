#include "preview/dialog_folder.h"

#include <sys/vfs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace vurna {

namespace {

// File systems that hold no files of the user's, by their magic numbers.
constexpr std::array<unsigned long, 20> kSpecialFileSystems{
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0xcafe4a11,  // bpf
    0x6165676c,  // pstore
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x42494e4d,  // binfmt_misc
    0x0187,      // autofs
    0xde5e81e4,  // efivarfs
    0xf97cff8c,  // selinuxfs
    0x6e736673,  // nsfs
    0x50495045,  // pipefs
};

bool under(const QString& path, const char* top) {
  const QString t = QLatin1String(top);
  return path == t || path.startsWith(t + QLatin1Char('/'));
}

}  // namespace

bool is_ordinary_folder(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (!info.isDir() || !info.isReadable() || !info.isExecutable()) return false;
  const QString real = info.canonicalFilePath();
  if (real.isEmpty() || under(real, "/proc") || under(real, "/sys") || under(real, "/dev"))
    return false;
  struct statfs fs {};
  if (::statfs(QFile::encodeName(real).constData(), &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return std::find(kSpecialFileSystems.begin(), kSpecialFileSystems.end(), type) ==
         kSpecialFileSystems.end();
}

QString dialog_start_folder(const QString& wanted) {
  for (const QString& folder : {wanted, QDir::homePath(), QCoreApplication::applicationDirPath()}) {
    if (is_ordinary_folder(folder)) return folder;
  }
  return {};
}

}  // namespace vurna
