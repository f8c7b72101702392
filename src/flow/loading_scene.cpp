#include "flow/loading_scene.h"

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"

LoadingScene* LoadingScene::Create(eng::Node& root, eng::Assets& assets) {
  eng::Node* loading = root.AddChild("Loading");
  loading->set_anchors({0, 0}, {1, 1});
  loading->set_size_delta({0, 0});
  // The backdrop is the picture's own deep green, for the edges of a picture that is missing.
  loading->AddComponent<eng::Image>()->set_color({0.03f, 0.19f, 0.09f, 1});
  eng::Node* picture = loading->AddChild("StartPicture");
  auto* image = picture->AddComponent<eng::Image>();
  image->set_raycast_target(false);
  eng::Archive* archive = assets.Open(kArchive);
  eng::SpritePtr sprite = archive ? archive->Sprite(kPicture) : nullptr;
  // The picture is held by its image alone, so it goes with the loading node.
  if (archive) assets.Release(kArchive);
  if (sprite) {
    image->set_sprite(std::move(sprite));
  } else {
    eng::LogError("LoadingScene: the start picture is missing; the start shows a plain backdrop");
    picture->SetActive(false);
  }
  auto* scene = loading->AddComponent<LoadingScene>();
  scene->picture_ = eng::Handle<eng::Node>(picture);
  scene->SetSize();
  return scene;
}

void LoadingScene::SetSize() {
  eng::Node* picture = picture_.Get();
  const eng::Node* parent = picture ? picture->parent() : nullptr;
  if (!parent) return;
  const eng::Vec2 cover = parent->size();
  if (cover.x <= 0 || cover.y <= 0) return;
  const float designRatio = kDesignSize.x / kDesignSize.y;
  picture->set_size(designRatio > cover.x / cover.y ? eng::Vec2{cover.y * designRatio, cover.y}
                                                    : eng::Vec2{cover.x, cover.x / designRatio});
  fittedTo_ = cover;
}

void LoadingScene::RaiseAboveScene() { node().SetAsLastSibling(); }

// A window resized while the game loads keeps the picture covering it.
void LoadingScene::Update(float) {
  const eng::Node* picture = picture_.Get();
  if (picture && picture->parent() && (picture->parent()->size().x != fittedTo_.x || picture->parent()->size().y != fittedTo_.y)) SetSize();
}
