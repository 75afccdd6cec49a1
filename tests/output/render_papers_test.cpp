// vurna-render's table of papers against the texts that name them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tools/render_options.h"

using namespace vurna;

// The manual page and the shell completion name the papers --paper takes:
// those of the table, no more and no fewer. Each file's passage on --paper
// is found by its block pattern; the names in it by the word pattern.
TEST(RenderTool, ManualAndCompletionNameTheTablesPapers) {
  std::vector<std::string> table;
  for (const render::Paper& p : render::papers()) table.emplace_back(p.name);
  std::sort(table.begin(), table.end());
  const struct {
    const char* file;
    const char* block;  // the passage is its group 1
    const char* word;   // a paper's name is its group 1
  } cases[] = {
      {"man/vurna-render.1.scd", R"re(\*--paper\* _SIZE_\n([\s\S]*?)\n\n)re", R"re(\*(\w+)\*)re"},
      {"completions/vurna.bash", R"re(--paper\)\n[^\n]*-W "([^"]*)")re", R"re((\w+))re"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(VURNA_SOURCE_DIR) + "/" + c.file);
    ASSERT_TRUE(in) << "cannot read " << c.file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch block;
    ASSERT_TRUE(std::regex_search(text, block, std::regex(c.block))) << "no passage on --paper";
    const std::string passage = block[1].str();
    std::vector<std::string> named;
    const std::regex word(c.word);
    for (std::sregex_iterator m(passage.begin(), passage.end(), word), end; m != end; ++m)
      named.push_back((*m)[1].str());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, table) << passage;
  }
}
