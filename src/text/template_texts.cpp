/*
 * Walks a node tree once and gives each text that names a language key its binding, passing over
 * nodes already bound, so a second run over the same tree adds nothing.
 */
#include "text/template_texts.h"

#include "engine/log.h"
#include "engine/template.h"
#include "engine/text.h"
#include "text/language_text.h"

void BindLanguageTexts(eng::Node& root) {
  root.ForEach([](eng::Node& n) {
    const auto* data = n.GetComponent<eng::NodeData>();
    if (!data || n.GetComponent<LanguageText>()) return;
    std::string key = data->String("langKey", "");
    if (key.empty()) return;
    if (!n.GetComponent<eng::Text>()) {
      eng::LogError("template: node " + n.name() + " names the language key \"" + key + "\" but has no text");
      return;
    }
    n.AddComponent<LanguageText>(std::move(key));
  });
}
