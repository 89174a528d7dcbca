// A live preview over RTSP (TCP interleaved, through libavformat), turned into the records the
// framed backend delivers: the 848-byte stream header before every key frame, then video and
// audio frames with their kinds and time stamps. One reading thread per preview, since
// libavformat reads by blocking; an interrupt ends it promptly. A lost stream is opened again
// while the preview is open. A redirect is never followed (it would pass the destination guard).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "library_options.h"
#include "live_preview.h"
#include "onvif_backend/url.h"
#include "settings.h"

namespace netsdk::onvif_backend {

// The stream's address, asked for on the preview's thread (it may wait for the device, but no
// longer than closed stays false); one that has passed the destination guard, or nullopt.
using StreamLocator = std::function<std::optional<Url>(const std::atomic<bool>& closed)>;

class RtspPreview : public LivePreview {
 public:
  // credential is UTF-8.
  RtspPreview(const Settings& settings, StreamDelivery& delivery,
              std::shared_ptr<StreamDelivery::Feed> feed, StreamLocator locate,
              Credential credential);
  ~RtspPreview() override;

  void Start() override;
  void Close() override;
  StreamDelivery::Feed& GetFeed() override { return *m_feed; }

 private:
  void Run();
  // One connection: until it ends or the preview closes.
  void Play();
  void Pause(double ms);

  const Settings& m_settings;
  StreamDelivery& m_delivery;
  const std::shared_ptr<StreamDelivery::Feed> m_feed;
  const StreamLocator m_locate;
  std::optional<Url> m_stream;  // the preview's thread: once located
  const Credential m_credential;
  std::atomic<bool> m_closed{false};
  std::thread m_thread;
};

// rtsp://user:password@host:port/path with the credential percent-encoded.
std::string RtspAddressWithCredential(const Url& stream, const Credential& credential);

}  // namespace netsdk::onvif_backend
