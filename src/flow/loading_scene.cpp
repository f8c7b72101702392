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
  picture->AddComponent<eng::Image>()->set_raycast_target(false);
  auto* scene = loading->AddComponent<LoadingScene>();
  scene->assets_ = &assets;
  scene->picture_ = eng::Handle<eng::Node>(picture);
  scene->SetSize();
  return scene;
}

void LoadingScene::PickPicture(bool landscape) {
  if (picked_ && landscape == landscape_) return;
  picked_ = true;
  landscape_ = landscape;
  eng::Node* picture = picture_.Get();
  auto* image = picture ? picture->GetComponent<eng::Image>() : nullptr;
  if (!image || !assets_) return;
  eng::Archive* archive = assets_->Open(kArchive);
  const char* name = landscape ? kPictureLandscape : kPicture;
  eng::SpritePtr sprite = archive ? archive->Sprite(name) : nullptr;
  // A missing wide composition falls back to the tall one, cropped.
  if (!sprite && landscape && archive) {
    sprite = archive->Sprite(kPicture);
    landscape_ = false;
  }
  // The picture is held by its image alone, so it goes with the loading node (a turn of the
  // screen opens the archive again).
  if (archive) assets_->Release(kArchive);
  if (sprite) {
    image->set_sprite(std::move(sprite));
    picture->SetActive(true);
  } else {
    eng::LogError(std::string("LoadingScene: the start picture \"") + name + "\" is missing; the start shows a plain backdrop");
    picture->SetActive(false);
  }
}

void LoadingScene::SetSize() {
  eng::Node* picture = picture_.Get();
  const eng::Node* parent = picture ? picture->parent() : nullptr;
  if (!parent) return;
  const eng::Vec2 cover = parent->size();
  if (cover.x <= 0 || cover.y <= 0) return;
  PickPicture(cover.x > cover.y);
  const eng::Vec2 design = landscape_ ? kDesignSizeLandscape : kDesignSize;
  const float designRatio = design.x / design.y;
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
