#include "FuzzSupport.h"
#include "Targets.h"
#include "platform/headless/PortableIni.h"

namespace fuzz {

int Ini(const uint8_t* data, size_t size) {
  auto& p = Platform();
  WriteRootFile("ini/fuzz.ini", data, size);
  const std::string path = p.MapPath("c:\\Ralo\\ini\\fuzz.ini");
  {
    headless::PortableIni ini(path);
    size_t reads = 0;
    for (const std::string& section : ini.ReadSections()) {
      for (const std::string& key : ini.ReadSectionKeys(section)) {
        ini.ReadString(section, key, "default");
        if (++reads > 2000) break;
      }
      if (reads > 2000) break;
    }
    // A value written reads back, from this object and from a fresh open of the file.
    if (!ini.WriteString("Sweep", "Key", "value 1")) return 0;  // the file may not be writable
    if (ini.ReadString("Sweep", "Key", "") != "value 1") Broken("a written value does not read back");
  }
  headless::PortableIni again(path);
  if (again.ReadString("sweep", "KEY", "") != "value 1") Broken("a written value is not in the file");
  return 0;
}

}  // namespace fuzz
