/*
 * Checks managers end to end against real files, both on disk and packed into the default
 * Resource. The Translations fixture writes a set of files and hands back the path a manager is
 * built over; the tests then compare answers and use LoadCount to see when files were read.
 * Changes on disk reach a manager through a watch at an unknown moment, so those tests poll with
 * WaitFor. The search for default folders depends on the working folder and therefore runs in
 * child processes.
 */
#include "i18n/yi18n/yi18n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"

namespace {

using yi18n::Manager;
using yi18n::Options;

// Files of a translation folder: relative name and content.
using FileSet = std::vector<std::pair<std::string, std::string>>;

// The translation folder of a test, on disk or in the default packed tree.
class Translations : public testutil::TempFolder {
 protected:
  // Writes the files below the folder "i18n" of the test; its path.
  std::string OnDisk(const FileSet& files) {
    for (const auto& [name, content] : files) Write("i18n/" + name, content);
    return At("i18n");
  }

  // Packs the files and adds them to the default Resource under a prefix
  // of this test's own; the path of the folder in the tree.
  std::string Packed(const FileSet& files) {
    // The files go to disk first because the pack is made from a folder; that folder stays there
    // afterwards.
    const std::string source = OnDisk(files);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The default Resource is shared by the whole process, so the prefix joins suite, test and a
    // counter; the counter keeps several packs of one test apart.
    const std::string prefix = std::string("i18n-") + test->test_suite_name() + "-" + test->name() + "-" +
                               std::to_string(++packed_);
    auto [pack, err] = yres::PackWithOption(source, {.Prefix = prefix});
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(yres::Add(rt::View(pack)), nullptr);
    return prefix;
  }

  // Goes through New with options, so no default folder is searched even when path is empty.
  static rt::Ptr<Manager> Over(const std::string& path, const std::string& language = "en") {
    return yi18n::New(Options{.Path = path, .Language = language});
  }

  int packed_ = 0;
};

rt::Context In(const std::string& language) { return yi18n::WithLanguage(rt::Background(), language); }

// The name without its extension is the language. README has no extension, so the file pattern
// passes over it although its content would parse.
const FileSet kOneFilePerLanguage = {
    {"en.toml", "hello = \"Hi\"\nbye = \"Bye\"\n[user]\nname = \"Ann\"\n"},
    {"zh-CN.json", R"({"hello": "你好"})"},
    {"fr.yaml", "hello: Salut\n"},
    {"de.xml", "<hello>Hallo</hello>"},
    {"README", "hello = \"not a translation\"\n"},
};
// Only the first folder names the language: en/deep/er/words.json belongs to "en", and neither
// "deep" nor "common" becomes a language.
const FileSet kOneFolderPerLanguage = {
    {"en/common.yaml", "hello: Hi\n"},
    {"en/deep/er/words.json", R"({"bye": "Bye"})"},
    {"zh-CN/a.toml", "hello = \"你好\"\n"},
    {"zh-CN/b.xml", "<bye>再见</bye>"},
    {"zh-CN/c.ini", "; the menu\n[menu]\nopen=Open\n"},
    {"zh-CN/d.properties", "title=Title\nfile.save=Save\n"},
};
// en.toml is read before en/extra.json (byte order), whose hello wins.
const FileSet kFileAndFolderOfOneLanguage = {
    {"en.toml", "hello = \"Hi\"\nbye = \"Bye\"\n"},
    {"en/extra.json", R"({"hello": "Hello", "thanks": "Thanks"})"},
};

// One arrangement of files with the answers expected from it; files points at one of the sets
// above, which live as long as the program.
struct LayoutCase {
  const char* name;
  const FileSet* files;
  // language, key, text ("" for a missing key)
  std::vector<std::tuple<std::string, std::string, std::string>> want;
};

const LayoutCase kLayouts[] = {
    {"one file per language",
     &kOneFilePerLanguage,
     {{"en", "hello", "Hi"},
      {"en", "bye", "Bye"},
      {"en", "user.name", ""},
      {"zh-CN", "hello", "你好"},
      {"zh-CN", "bye", ""},
      {"fr", "hello", "Salut"},
      {"de", "hello", "Hallo"},
      {"README", "hello", ""}}},
    {"one folder per language",
     &kOneFolderPerLanguage,
     {{"en", "hello", "Hi"},
      {"en", "bye", "Bye"},
      {"zh-CN", "hello", "你好"},
      {"zh-CN", "bye", "再见"},
      {"zh-CN", "menu", R"({"open":"Open"})"},
      {"zh-CN", "title", "Title"},
      {"zh-CN", "file", R"({"save":"Save"})"},
      {"deep", "bye", ""},
      {"common", "hello", ""}}},
    {"a file and a folder of one language",
     &kFileAndFolderOfOneLanguage,
     {{"en", "hello", "Hello"}, {"en", "bye", "Bye"}, {"en", "thanks", "Thanks"}, {"extra", "thanks", ""}}},
};

TEST_F(Translations, EveryLayoutOnDiskAndInThePackedTree) {
  for (const LayoutCase& c : kLayouts) {
    // The same expectations hold for both sources, though Load takes a different branch for each.
    for (const bool packed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (packed ? " (packed)" : " (disk)"));
      // Clears the files of the previous round, which would otherwise be read or packed along with
      // the new ones.
      std::filesystem::remove_all(dir_ / "i18n");
      const std::string path = packed ? Packed(*c.files) : OnDisk(*c.files);
      rt::Ptr<Manager> m = Over(path);
      for (const auto& [language, key, text] : c.want) {
        EXPECT_EQ(m->GetContent(In(language), key), text) << language << " " << key;
        // A known key gives its text, so "{#hello}!" becomes "Hi!"; a missing one stays as
        // written, as in "{#user.name}!".
        EXPECT_EQ(m->T(In(language), "{#" + key + "}!"), (text.empty() ? "{#" + key + "}" : text) + "!")
            << language << " " << key;
      }
    }
  }
}

TEST_F(Translations, ATableBecomesTheTextOfItsKey) {
  // Only top-level keys are stored, each value turned into text, so the table [user] is kept as
  // JSON under "user" and no dotted key arises.
  rt::Ptr<Manager> m = Over(OnDisk({{"en.toml", "[user]\nname = \"Ann\"\n"}}));
  EXPECT_EQ(m->GetContent(rt::Background(), "user"), R"({"name":"Ann"})");
  EXPECT_EQ(m->GetContent(rt::Background(), "user.name"), "");
}

TEST_F(Translations, AFileThatDoesNotLoadIsSkipped) {
  // a.json lacks its closing brace. The error skips that file alone, and b.json still fills the
  // same language.
  rt::Ptr<Manager> m = Over(OnDisk({{"en/a.json", R"({"hello": "Hi")"}, {"en/b.json", R"({"bye": "Bye"})"}}));
  EXPECT_EQ(m->GetContent(rt::Background(), "hello"), "");
  EXPECT_EQ(m->GetContent(rt::Background(), "bye"), "Bye");
}

// The odd keys probe the edges of the search. In "{#}}" the key needs one character, so the first
// brace is the key and the second closes it. In "x{#y}" the key looked up is "y", not the stored
// "x{#y".
TEST_F(Translations, PlaceholdersWithTheDefaultDelimiters) {
  rt::Ptr<Manager> m = Over(OnDisk({{"en.json", R"({"hello": "Hi", "}": "brace", "a b": "AB",
                                                 "greeting": "{#hello}, you", "x{#y": "XY"})"}}));
  const std::pair<std::string, std::string> cases[] = {
      {"{#hello}, {#world}!", "Hi, {#world}!"},
      {"hello", "Hi"},            // the whole text is a key
      {"greeting", "{#hello}, you"},  // translations are not translated again
      {"{#hello}{#hello}", "HiHi"},
      {"{#a b}", "AB"},
      {"{#}", "{#}"},         // an empty key is no placeholder
      {"{#}}", "brace"},      // the shortest run of at least one character
      {"{#{#hello}", "{#{#hello}"},  // the leftmost placeholder takes "{#hello" as its key
      {"x{#y}", "x{#y}"},
      {"{#hel\nlo} {#hello}", "{#hel\nlo} Hi"},  // no line feed inside a key
      {"{#hello", "{#hello"},
      {"", ""},
      {"plain text", "plain text"},
  };
  // An unknown placeholder is passed over as a whole: after "{#{#hello}" fails for the key
  // "{#hello", the inner "{#hello}" is not tried by itself.
  for (const auto& [text, want] : cases) EXPECT_EQ(m->Translate(rt::Background(), text), want) << text;
}

// Delimiters are plain text even where they mean something in a regular expression. With "." on
// both sides, "x.a.b." uses the first two dots for "a", and the last one finds no partner. Keys
// are not trimmed, so "<% a %>" asks for " a " and stays.
TEST_F(Translations, PlaceholdersWithCustomDelimiters) {
  const std::string path = OnDisk({{"en.json", R"({"a": "A", "b": "B"})"}});
  struct Case {
    std::string left, right, text, want;
  };
  const Case cases[] = {
      {"[[", "]]", "[[a]] [[b]] {#a}", "A B {#a}"},
      {"[[", "]]", "[[a]]]]", "A]]"},
      {"(", ")", "(a)(.+?)(b)", "A(.+?)B"},
      {"$", "^", "$a^ $c^", "A $c^"},
      {".", ".", "x.a.b.", "xAb."},
      {"<%", "%>", "<%a%> <% a %>", "A <% a %>"},
  };
  for (const Case& c : cases) {
    // The third entry shows that delimiters after the second have no effect.
    rt::Ptr<Manager> given = yi18n::New(Options{.Path = path, .Delimiters = {c.left, c.right, "ignored"}});
    EXPECT_EQ(given->T(rt::Background(), c.text), c.want) << c.left << c.right << " " << c.text;
    // The same pair set afterwards must behave like the pair given at construction.
    rt::Ptr<Manager> set = Over(path);
    set->SetDelimiters(c.left, c.right);
    EXPECT_EQ(set->T(rt::Background(), c.text), c.want) << c.left << c.right << " " << c.text;
  }
}

TEST(New, OneDelimiterPanics) {
  // The panic comes from the constructor, before any folder is looked at.
  EXPECT_EQ(testutil::PanicText([] { static_cast<void>(yi18n::New(Options{.Delimiters = {"[["}})); }),
            "runtime error: index out of range [1] with length 1");
}

TEST_F(Translations, TheContextsLanguageBeforeTheManagers) {
  // The manager's own language is "fr", so "Salut" in a result means that the context named no
  // language.
  rt::Ptr<Manager> m = Over(Packed(kOneFilePerLanguage), "fr");
  const std::tuple<rt::Context, std::string> cases[] = {
      {rt::Background(), "Salut"},
      {In("zh-CN"), "你好"},
      {In(""), "Salut"},
      {In("nl"), "{#hello}"},  // a language without translations: unchanged
      {yi18n::WithLanguage(In("de"), "en"), "Hi"},
      {rt::WithValue(rt::Background(), std::string("I18nLanguage"), std::string("de")), "Hallo"},
  };
  // For "nl" the text stays unchanged instead of falling back to "fr"; for nested contexts the
  // innermost language wins.
  for (const auto& [ctx, want] : cases) EXPECT_EQ(m->T(ctx, "{#hello}"), want);
  // The language is chosen anew at each call, so this works on loaded texts without another load.
  m->SetLanguage("de");
  EXPECT_EQ(m->T(rt::Background(), "{#hello}"), "Hallo");
  EXPECT_EQ(m->GetContent(In("nl"), "hello"), "");
}

TEST(LanguageFromCtx, TextUnderTheTextKey) {
  EXPECT_EQ(yi18n::LanguageFromCtx(rt::Background()), "");
  EXPECT_EQ(yi18n::LanguageFromCtx(In("zh-CN")), "zh-CN");
  // A key of another type is another key.
  struct OtherKey {
    std::string k;
  };
  // The language sits under an integer key here, so the lookup by text finds nothing.
  EXPECT_EQ(yi18n::LanguageFromCtx(rt::WithValue(rt::Background(), rt::Int(1), std::string("en"))), "");
  // An integer is not nil, so it passes the nil check and the conversion to std::string panics.
  EXPECT_EQ(testutil::PanicText([] {
              static_cast<void>(
                  yi18n::LanguageFromCtx(rt::WithValue(rt::Background(), std::string("I18nLanguage"), rt::Int(7))));
            }),
            "interface conversion: interface {} is int, not string");
}

TEST_F(Translations, TextFormattedAfterTranslation) {
  rt::Ptr<Manager> m = Over(OnDisk({{"en.json", R"({"count": "Count", "total": "%d of %s"})"}}));
  // Translation comes first: "{#count}: %d" turns into "Count: %d", and only then is 3 filled in.
  EXPECT_EQ(m->Tf(rt::Background(), "{#count}: %d", 3), "Count: 3");
  // Here the whole format is a key, so the verbs come from the translation "%d of %s" itself.
  EXPECT_EQ(m->TranslateFormat(rt::Background(), "total", 2, "ten"), "2 of ten");
}

TEST_F(Translations, NoFolderOrNoFilesTranslateNothing) {
  Write("empty/README", "x");
  // Three ways to have nothing to read: no path, a folder whose only file has no extension, and a
  // folder that does not exist. Load returns early in each case, before it counts.
  for (const std::string& path : {std::string(), At("empty"), At("missing")}) {
    rt::Ptr<Manager> m = Over(path);
    EXPECT_EQ(m->T(rt::Background(), "{#hello}"), "{#hello}") << path;
    EXPECT_EQ(m->GetContent(rt::Background(), "hello"), "") << path;
    EXPECT_EQ(yi18n::testing::LoadCount(*m), 0) << path;
  }
}

// A load that finds no files leaves data_ nil and places no watch, so each later use tries again.
// That is why the second read can be checked at once, without WaitFor.
TEST_F(Translations, AFolderFilledLaterIsReadAtTheNextUse) {
  Write("i18n/README", "x");
  rt::Ptr<Manager> m = Over(At("i18n"));
  EXPECT_EQ(m->GetContent(rt::Background(), "hello"), "");
  Write("i18n/en.json", R"({"hello": "Hi"})");
  EXPECT_EQ(m->GetContent(rt::Background(), "hello"), "Hi");
}

TEST_F(Translations, SetPathTakesThePackedTreeFirstThenTheDisk) {
  const std::string packed = Packed({{"en.json", R"({"hello": "packed"})"}});
  // Removes the source of the pack, so that the folder written next holds only the "disk" text.
  std::filesystem::remove_all(dir_ / "i18n");
  const std::string disk = OnDisk({{"en.json", R"({"hello": "disk"})"}});
  // Starts without a folder; SetPath comes before the first use, so that first load already reads
  // the new path.
  rt::Ptr<Manager> m = Over("");
  ASSERT_EQ(m->SetPath(packed), nullptr);
  EXPECT_EQ(m->T(rt::Background(), "hello"), "packed");

  rt::Ptr<Manager> d = Over("");
  // The packed tree does not hold this path, so it goes through yfile::Search, which accepts the
  // trailing slash.
  ASSERT_EQ(d->SetPath(disk + "/"), nullptr);
  EXPECT_EQ(d->T(rt::Background(), "hello"), "disk");

  const rt::error err = d->SetPath(At("missing"));
  EXPECT_EQ(testutil::ErrorText(err), At("missing") + " does not exist");
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
}

TEST_F(Translations, SetPathAfterALoadTakesEffectAtTheNextLoad) {
  Write("first/en.json", R"({"hello": "first"})");
  Write("second/en.json", R"({"hello": "second"})");
  rt::Ptr<Manager> m = Over(At("first"));
  EXPECT_EQ(m->T(rt::Background(), "hello"), "first");
  ASSERT_EQ(m->SetPath(At("second")), nullptr);
  // data_ is still filled, so Init returns at once and the new path is not looked at yet.
  EXPECT_EQ(m->T(rt::Background(), "hello"), "first");
  // The change under the first folder unloads; the next load reads the second.
  Write("first/en.json", R"({"hello": "changed"})");
  // The event arrives on its own time, so the call is repeated. Once the watch has cleared data_,
  // the next T loads from the path set above.
  EXPECT_TRUE(testutil::WaitFor([&] { return m->T(rt::Background(), "hello") == "second"; },
                                std::chrono::minutes(1)));
}

// Follows a replaced file through unload and reload: the watch clears data_, and the next T reads
// the folder again and places a new watch.
TEST_F(Translations, AChangeOnDiskIsReadOnce) {
  OnDisk({{"en/words.json", R"({"hello": "Hi"})"}});
  rt::Ptr<Manager> m = Over(At("i18n"));
  EXPECT_EQ(m->T(rt::Background(), "hello"), "Hi");
  EXPECT_EQ(yi18n::testing::LoadCount(*m), 1);
  // The new file is moved in from outside the folder: one event.
  for (const std::string text : {"Hello", "Good day"}) {
    // Written outside the watched folder, so that the watch never sees a half-written file.
    Write("elsewhere/words.json", R"({"hello": ")" + text + R"("})");
    ASSERT_EQ(yfile::Rename(At("elsewhere/words.json"), At("i18n/en/words.json")), nullptr);
    // Polling with T is also what triggers the reload, since the watch itself only drops the
    // texts.
    EXPECT_TRUE(testutil::WaitFor([&] { return m->T(rt::Background(), "hello") == text; },
                                  std::chrono::minutes(1)));
  }
  // Each change was read. A change may reach the watch as more than one
  // event (the new name arriving, the replaced file leaving), and one that
  // arrives after the reload unloads once more, so there may be more loads.
  EXPECT_GE(yi18n::testing::LoadCount(*m), 3);
  // Once the events are through, reads read nothing again.
  EXPECT_TRUE(testutil::WaitFor(
      [&] {
        // A late event that unloads during the 100 calls raises the count, so the round fails and
        // is tried again; one round without a load is enough.
        const rt::Int before = yi18n::testing::LoadCount(*m);
        for (int i = 0; i < 100; ++i) {
          if (m->T(rt::Background(), "hello") != "Good day") return false;
        }
        return yi18n::testing::LoadCount(*m) == before;
      },
      std::chrono::minutes(1)));
}

TEST_F(Translations, ConcurrentFirstUsesLoadOnce) {
  rt::Ptr<Manager> m = Over(Packed(kOneFolderPerLanguage));
  std::atomic<int> right = 0;
  // Holds the eight threads until all have arrived, so that they meet in Init with nothing loaded.
  // One loads under the write lock; the others find data_ filled when they check again.
  std::latch start(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Even threads ask for "en" and odd ones for "zh-CN", which shows that a single load serves
      // all languages.
      const std::string want = i % 2 == 0 ? "Hi Bye" : "你好 再见";
      if (m->T(In(i % 2 == 0 ? "en" : "zh-CN"), "{#hello} {#bye}") == want) ++right;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(right, 8);
  // Packed files have no watch, so nothing can unload them and the count is exact.
  EXPECT_EQ(yi18n::testing::LoadCount(*m), 1);
}

TEST(Instance, OneManagerPerName) {
  // Sized before the threads start, so each one writes a slot of its own and the vector never
  // moves.
  std::vector<rt::Ptr<Manager>> got(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = yi18n::Instance("shared"); });
  for (std::thread& t : threads) t.join();
  // Compares pointers: threads racing for a new name must all receive the same manager.
  for (const rt::Ptr<Manager>& m : got) EXPECT_EQ(m, got[0]);
  // No name, an empty name and "default" all lead to one entry of the table.
  EXPECT_EQ(yi18n::Instance(), yi18n::Instance("default"));
  EXPECT_EQ(yi18n::Instance(""), yi18n::Instance("default"));
  EXPECT_FALSE(yi18n::Instance("other") == got[0]);
}

// DefaultOptions searches the working folder first; the children change it.
struct Discovery {
  // Also the value of YI18N_DISCOVERY by which the parent picks the case for a child.
  const char* name;
  std::vector<std::string> folders;  // made below the working folder
  std::string want;                  // below the working folder, "" for none
};
// The folder i18n/yi18n makes "i18n" look like the framework's own sources, so no path is taken.
// With manifest/i18n beside it the search ends earlier and "i18n" is never examined.
const Discovery kDiscoveries[] = {
    {"Manifest", {"manifest/i18n", "manifest/config/i18n", "i18n"}, "manifest/i18n"},
    {"ManifestConfig", {"manifest/config/i18n", "i18n"}, "manifest/config/i18n"},
    {"Plain", {"i18n"}, "i18n"},
    {"FrameworkSources", {"i18n/yi18n"}, ""},
    {"FrameworkSourcesAfterManifest", {"manifest/i18n", "i18n/yi18n"}, "manifest/i18n"},
};

class DefaultOptions : public testutil::TempFolder {};

TEST_F(DefaultOptions, Child) {
  const char* name = std::getenv("YI18N_DISCOVERY");
  // In an ordinary run of all tests this one skips itself, because it would change the working
  // folder for the tests after it.
  if (!testutil::InChild("DefaultOptions.Child") || name == nullptr) GTEST_SKIP() << "runs as a child of Discovery";
  for (const Discovery& d : kDiscoveries) {
    if (std::string(d.name) != name) continue;
    for (const std::string& folder : d.folders) ASSERT_EQ(yfile::Mkdir(At(folder)), nullptr);
    // The searched folders are relative, so the working folder decides what is found; it belongs
    // to the whole process, hence the child.
    ASSERT_EQ(yfile::Chdir(dir_.string()), nullptr);
    const Options options = yi18n::DefaultOptions();
    // The search reports a real path, so the expected one is resolved too, in case the temporary
    // folder is reached through a link.
    EXPECT_EQ(options.Path, d.want.empty() ? "" : yfile::RealPath(At(d.want)));
    EXPECT_EQ(options.Language, "en");
    EXPECT_EQ(options.Delimiters, (rt::Strings{"{#", "}"}));
    // The folders made above hold no translation files, so a manager with the default options
    // leaves the text as it is.
    EXPECT_EQ(yi18n::New()->T(rt::Background(), "{#x}"), "{#x}");
    return;
  }
  // Reached when the variable names no case; without it a mistyped name would pass unnoticed.
  FAIL() << "no case " << name;
}

TEST(DefaultOptionsIn, Discovery) {
  for (const Discovery& d : kDiscoveries) {
    // One process for each case, so neither the working folder nor the folders made carry over to
    // the next.
    const testutil::ChildRun run =
        testutil::RunThisTestInChild("DefaultOptions.Child", {std::string("YI18N_DISCOVERY=") + d.name});
    // Failed expectations in the child show up here as its exit status, with its output added to
    // explain them.
    EXPECT_EQ(run.status, 0) << d.name << "\n" << run.output;
  }
}

}  // namespace
