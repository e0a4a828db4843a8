#include "platform/posix/WinePrefixes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Given(const char* value) {
  return value != nullptr && *value != '\0';
}

std::string TextOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HasRegistry(const fs::path& folder) {
  struct stat info;
  return ::stat((folder / "system.reg").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFile(const fs::path& file) {
  struct stat info;
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The files of `folder` whose names end in `ending`, sorted.
std::vector<fs::path> FilesEnding(const fs::path& folder, std::string_view ending) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().ends_with(ending))
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> Subfolders(const fs::path& folder) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored))
      folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

// `key: value` in the top-level `section:` of a simple YAML file (empty `section`: at the top).
std::string YamlValue(const std::string& text, std::string_view section, std::string_view key) {
  bool inSection = section.empty();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == '#')
      continue;
    const bool indented = line.front() == ' ' || line.front() == '\t';
    if (!indented) {
      if (!section.empty()) {
        inSection = line.starts_with(section) && line.substr(section.size()).starts_with(':');
        continue;
      }
    } else if (section.empty()) {
      continue;
    }
    if (!inSection)
      continue;
    std::string_view body = line;
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t'))
      body.remove_prefix(1);
    if (body.starts_with(key) && body.substr(key.size()).starts_with(':'))
      return Trimmed(body.substr(key.size() + 1));
  }
  return "";
}

// The JSON string after the first `"key":` at or after `from`; empty when there is none.
std::string JsonString(const std::string& text, std::string_view key, std::size_t from = 0) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  std::size_t at = text.find(quoted, from);
  if (at == std::string::npos)
    return "";
  at += quoted.size();
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
    ++at;
  if (at >= text.size() || text[at] != ':')
    return "";
  ++at;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
    ++at;
  if (at >= text.size() || text[at] != '"')
    return "";
  std::string value;
  for (++at; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] != '\\' || at + 1 >= text.size()) {
      value += text[at];
      continue;
    }
    const char e = text[++at];
    if (e == 'u' && at + 4 < text.size()) {
      const unsigned code = static_cast<unsigned>(std::stoul(text.substr(at + 1, 4), nullptr, 16));
      at += 4;
      if (code < 0x80) {
        value += static_cast<char>(code);
      } else if (code < 0x800) {
        value += static_cast<char>(0xC0 | (code >> 6));
        value += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        value += static_cast<char>(0xE0 | (code >> 12));
        value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        value += static_cast<char>(0x80 | (code & 0x3F));
      }
    } else {
      value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
  }
  return value;
}

// The Wine inside a Proton folder.
WineCommand ProtonWine(const fs::path& proton) {
  for (const char* inside : {"files", "dist"}) {
    const fs::path wine = proton / inside / "bin" / "wine";
    if (IsFile(wine))
      return {{wine.string()}};
  }
  return {};
}

WineCommand RunnerWine(const fs::path& runner) {
  const fs::path wine = runner / "bin" / "wine";
  return IsFile(wine) ? WineCommand{{wine.string()}} : WineCommand{};
}

class Lister {
 public:
  explicit Lister(const WineEnvironment& environment) {
    const char* home = environment("HOME");
    home_ = Given(home) ? home : "";
    const char* data = environment("XDG_DATA_HOME");
    data_ = Given(data) && fs::path(data).is_absolute() ? fs::path(data) : home_ / ".local/share";
    const char* config = environment("XDG_CONFIG_HOME");
    config_ =
        Given(config) && fs::path(config).is_absolute() ? fs::path(config) : home_ / ".config";
  }

  std::vector<ListedPrefix> All() {
    if (home_.empty())
      return {};
    Add(home_ / ".wine", {}, "~/.wine");
    Lutris(config_ / "lutris" / "games", data_ / "lutris" / "runners" / "wine", "Lutris");
    Lutris(home_ / ".var/app/net.lutris.Lutris/config/lutris/games",
           home_ / ".var/app/net.lutris.Lutris/data/lutris/runners/wine", "Lutris (Flatpak)");
    Heroic(config_ / "heroic" / "GamesConfig", "Heroic");
    Heroic(home_ / ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig",
           "Heroic (Flatpak)");
    Bottles(data_ / "bottles", "Bottles");
    Bottles(home_ / ".var/app/com.usebottles.bottles/data/bottles", "Bottles (Flatpak)");
    for (const fs::path& steam : {home_ / ".steam/steam", data_ / "Steam",
                                  home_ / ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                                  home_ / ".var/app/com.valvesoftware.Steam/data/Steam"}) {
      Steam(steam);
    }
    return std::move(found_);
  }

 private:
  void Add(const fs::path& folder, WineCommand wine, std::string source) {
    if (folder.empty() || !HasRegistry(folder))
      return;
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (!seen_.insert(error ? folder.string() : real.string()).second)
      return;
    found_.push_back({folder, std::move(wine), std::move(source)});
  }

  void Lutris(const fs::path& games, const fs::path& runners, const std::string& source) {
    for (const fs::path& file : FilesEnding(games, ".yml")) {
      const std::string text = TextOf(file);
      const std::string prefix = YamlValue(text, "game", "prefix");
      if (prefix.empty())
        continue;
      const std::string version = YamlValue(text, "wine", "version");
      WineCommand wine = version.empty() ? WineCommand{} : RunnerWine(runners / version);
      Add(prefix, std::move(wine), source + " (" + file.filename().string() + ")");
    }
  }

  void Heroic(const fs::path& configs, const std::string& source) {
    for (const fs::path& file : FilesEnding(configs, ".json")) {
      const std::string text = TextOf(file);
      const std::string prefix = JsonString(text, "winePrefix");
      if (prefix.empty())
        continue;
      const std::size_t version = text.find("\"wineVersion\"");
      const std::string bin = version == std::string::npos ? "" : JsonString(text, "bin", version);
      const std::string type =
          version == std::string::npos ? "" : JsonString(text, "type", version);
      const std::string label = source + " (" + file.filename().string() + ")";
      if (type == "proton") {
        // Proton keeps the prefix in pfx/ below the folder it is given.
        Add(fs::path(prefix) / "pfx",
            bin.empty() ? WineCommand{} : ProtonWine(fs::path(bin).parent_path()), label);
      } else {
        Add(prefix, bin.empty() || !IsFile(bin) ? WineCommand{} : WineCommand{{bin}}, label);
      }
    }
  }

  void Bottles(const fs::path& root, const std::string& source) {
    for (const fs::path& bottle : Subfolders(root / "bottles")) {
      const std::string text = TextOf(bottle / "bottle.yml");
      if (text.empty())
        continue;
      const std::string runner = YamlValue(text, "", "Runner");
      Add(bottle, runner.empty() ? WineCommand{} : RunnerWine(root / "runners" / runner),
          source + " (" + bottle.filename().string() + ")");
    }
  }

  void Steam(const fs::path& steam) {
    const std::string text = TextOf(steam / "steamapps" / "libraryfolders.vdf");
    std::vector<fs::path> libraries{steam};
    for (std::size_t at = text.find("\"path\""); at != std::string::npos;
         at = text.find("\"path\"", at + 1)) {
      const std::size_t open = text.find('"', at + 6);
      if (open == std::string::npos)
        break;
      std::string path;
      std::size_t i = open + 1;
      for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
          ++i;
        path += text[i];
      }
      if (!path.empty())
        libraries.emplace_back(path);
    }
    for (const fs::path& library : libraries) {
      for (const fs::path& app : Subfolders(library / "steamapps" / "compatdata")) {
        // config_info names the Proton that made the prefix, by paths into its files.
        WineCommand wine;
        std::ifstream info(app / "config_info");
        for (std::string line; std::getline(info, line) && wine.Empty();) {
          for (const char* inside : {"/files/", "/dist/"}) {
            const std::size_t cut = line.find(inside);
            if (cut != std::string::npos && wine.Empty())
              wine = ProtonWine(line.substr(0, cut));
          }
        }
        Add(app / "pfx", std::move(wine), "Steam (app " + app.filename().string() + ")");
      }
    }
  }

  fs::path home_, data_, config_;
  std::vector<ListedPrefix> found_;
  std::set<std::string> seen_;
};

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace

std::vector<ListedPrefix> ListedPrefixes(const WineEnvironment& environment) {
  return Lister(environment).All();
}

bool PrefixHoldsKey(const fs::path& prefix, std::string_view path) {
  const std::string text = TextOf(prefix / "system.reg");
  if (!text.starts_with("WINE REGISTRY Version 2"))
    return false;
  // Key lines name the path with doubled backslashes, in the view the file's arch says.
  std::string doubled;
  for (char c : path)
    doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::size_t arch = text.find("\n#arch=");
  const bool win64 = arch != std::string::npos && text.compare(arch + 7, 5, "win64") == 0;
  std::string wanted = "[" + Lowered(doubled);
  if (win64 && wanted.starts_with("[software\\\\"))
    wanted.insert(11, "wow6432node\\\\");
  for (std::size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) {
    if (text.size() - at - 1 < wanted.size() + 1)
      break;
    const std::string line = Lowered(std::string_view(text).substr(at + 1, wanted.size() + 1));
    if (line.starts_with(wanted) && (line.back() == ']' || line.back() == '\\'))
      return true;
  }
  return false;
}

std::optional<long long> PrefixLastUsed(const fs::path& prefix) {
  std::optional<long long> last;
  for (const char* name : {"system.reg", "user.reg"}) {
    struct stat info;
    if (::stat((prefix / name).c_str(), &info) == 0)
      last = std::max(last.value_or(0), static_cast<long long>(info.st_mtime));
  }
  return last;
}

WineCommand CommandFromText(std::string_view text) {
  WineCommand command;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty())
        command.words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    command.words.push_back(std::move(word));
  return command;
}
