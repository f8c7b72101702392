#pragma once
// Templates name the language key of a text in the node's data ("langKey"); this binds each
// such text widget to its key, so it shows the current language and follows every change.
namespace eng {
class Node;
}

// Adds a LanguageText to every node beneath `root` (itself included) whose data has a
// "langKey" and that carries a text widget and no binding yet; a key on a node without a text
// widget is logged.
void BindLanguageTexts(eng::Node& root);
