// The ONVIF face's RTSP streams: played by FFmpeg's own RTSP client as a preview would play them,
// and taken apart by a raw client for the logins, refusals and packets a real client hides.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <asio.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "onvif/http_digest.h"
#include "onvif_test_client.h"
#include "sim/onvif_codes.h"
#include "sim/scenario.h"
#include "sim/simulator.h"
#include "wire/codes.h"

namespace {

using namespace onvif_test;
using camsim::Protocol;
using camsim::Simulator;

constexpr double kScale = 20;
// Every character that needs escaping in XML, quoting in a digest header or encoding in a URL.
const std::string kOddPassword = "p&<\":@/%x";

struct RtspReply {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string Get(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return value;
    }
    return {};
  }
};

struct Interleaved {
  int channel = 0;
  std::vector<std::uint8_t> bytes;
};

// RTSP over one TCP connection; interleaved packets that arrive meanwhile are kept in order.
class RtspClient {
 public:
  explicit RtspClient(std::uint16_t port) : m_socket(m_io) {
    std::error_code error;
    m_socket.connect({asio::ip::make_address_v4("127.0.0.1"), port}, error);
    m_closed = static_cast<bool>(error);
  }

  void Send(const std::string& bytes) {
    std::error_code ignored;
    asio::write(m_socket, asio::buffer(bytes), ignored);
  }
  std::optional<RtspReply> Request(const std::string& method, const std::string& uri,
                                   const std::vector<std::string>& headers = {}) {
    std::string text =
        method + " " + uri + " RTSP/1.0\r\nCSeq: " + std::to_string(++m_cseq) + "\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    Send(text + "\r\n");
    auto reply = Receive();
    if (reply) {
      EXPECT_EQ(reply->Get("cseq"), std::to_string(m_cseq)) << method;
    }
    return reply;
  }
  // A request with digest credentials, answering the first challenge of the connection first.
  std::optional<RtspReply> Call(const std::string& method, const std::string& uri,
                                std::vector<std::string> headers = {},
                                const std::string& password = "Admin123", bool qop = true) {
    if (!challenge) {
      auto reply = Request(method, uri, headers);
      if (!reply || reply->status != 401) return reply;
      challenge = onvif::ParseDigestChallenge(reply->Get("www-authenticate"));
      if (!challenge) return reply;
    }
    onvif::DigestChallenge answered = *challenge;
    answered.qopAuth = qop;
    headers.push_back(
        "Authorization: " +
        onvif::DigestAuthorization(answered, {method, uri, "admin", password, 1, "0a4f113b"})
            .value_or(""));
    return Request(method, uri, headers);
  }
  // The next reply; nullopt when the connection ended or nothing came within the patience.
  std::optional<RtspReply> Receive() {
    for (;;) {
      while (!m_in.empty() && m_in[0] == '$') {
        if (!TakePacket()) return std::nullopt;
      }
      const std::size_t headEnd = m_in.find("\r\n\r\n");
      if (headEnd == std::string::npos) {
        if (!Fill()) return std::nullopt;
        continue;
      }
      if (m_in.compare(0, 9, "RTSP/1.0 ") != 0) return std::nullopt;
      RtspReply reply;
      reply.status = std::stoi(m_in.substr(9, 3));
      std::size_t length = 0;
      for (std::size_t line = m_in.find("\r\n") + 2; line < headEnd + 2;) {
        const std::size_t end = m_in.find("\r\n", line);
        const std::string field = m_in.substr(line, end - line);
        std::string name = field.substr(0, field.find(':'));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string value = field.substr(field.find_first_not_of(' ', name.size() + 1));
        if (name == "content-length") length = std::stoul(value);
        reply.headers.emplace_back(name, value);
        line = end + 2;
      }
      while (m_in.size() < headEnd + 4 + length) {
        if (!Fill()) return std::nullopt;
      }
      reply.body = m_in.substr(headEnd + 4, length);
      m_in.erase(0, headEnd + 4 + length);
      return reply;
    }
  }
  // The next interleaved packet; nullopt when none came within the patience.
  std::optional<Interleaved> Packet() {
    while (packets.empty()) {
      if (m_in.empty() && !Fill()) return std::nullopt;
      if (m_in[0] != '$' || !TakePacket()) return std::nullopt;
    }
    Interleaved packet = std::move(packets.front());
    packets.erase(packets.begin());
    return packet;
  }
  // True when the peer ends the connection, having sent nothing more than interleaved data.
  bool Ends() {
    while (Fill()) {
    }
    while (!m_in.empty() && m_in[0] == '$' && TakePacket()) {
    }
    return m_closed && m_in.empty();
  }

  std::vector<Interleaved> packets;  // received while waiting for a reply
  std::optional<onvif::DigestChallenge> challenge;

 private:
  bool TakePacket() {
    const auto size = [this] {
      return static_cast<std::size_t>(static_cast<unsigned char>(m_in[2]) << 8 |
                                      static_cast<unsigned char>(m_in[3]));
    };
    while (m_in.size() < 4 || m_in.size() < 4 + size()) {
      if (!Fill()) return false;
    }
    packets.push_back({static_cast<unsigned char>(m_in[1]),
                       std::vector<std::uint8_t>(m_in.begin() + 4,
                                                 m_in.begin() + 4 + static_cast<long>(size()))});
    m_in.erase(0, 4 + size());
    return true;
  }
  bool Fill() {
    if (m_closed) return false;
    const std::size_t size = onvif_test::ReadWithin(m_io, m_socket, m_buffer, kPatience, &m_closed);
    if (size == 0) return false;
    m_in.append(m_buffer.data(), size);
    return true;
  }

  asio::io_context m_io;
  asio::ip::tcp::socket m_socket;
  onvif_test::ReadBuffer m_buffer{};
  std::string m_in;
  int m_cseq = 0;
  bool m_closed = false;
};

std::string PercentEncoded(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(escape);
  }
  return out;
}

class RtspStreamTest : public ::testing::Test {
 protected:
  void Start(camsim::Scenario scenario) {
    m_sim = std::make_unique<Simulator>(std::move(scenario), Protocol::kOnvif);
    m_sim->SetTimeScale(kScale);
    std::string error;
    ASSERT_TRUE(m_sim->Start("127.0.0.1:0", &error)) << error;
    ASSERT_NE(m_sim->RtspPort(), 0);
    ASSERT_NE(m_sim->RtspPort(), m_sim->Port());
  }
  std::string Url(const std::string& ip, const std::string& rest = "") const {
    return "rtsp://127.0.0.1:" + std::to_string(m_sim->RtspPort()) + "/onvif/" + ip + "/main" +
           rest;
  }
  std::vector<std::string> Journal(const std::string& serial, std::uint32_t code) const {
    std::vector<std::string> texts;
    for (const auto& entry : m_sim->GetJournal().Find(serial, code)) {
      texts.push_back(entry.kind + ": " + entry.text);
    }
    return texts;
  }

  std::unique_ptr<Simulator> m_sim;
};

struct InputClose {
  void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
struct CodecFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

TEST_F(RtspStreamTest, FfmpegPlaysTheDevicesPicturesAndSoundWithItsOddPassword) {
  camsim::Scenario scenario = Parse("device serial=CAM ip=192.168.1.64 audio=1\n");
  scenario.devices[0].password = kOddPassword;
  Start(std::move(scenario));
  // The address the media service hands out, asked with the same account.
  auto reply = OnvifCaller(m_sim->Port(), "192.168.1.64")
                   .Call(
                       "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>"
                       "<tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport>"
                       "</trt:StreamSetup><trt:ProfileToken>main</trt:ProfileToken>"
                       "</trt:GetStreamUri>",
                       {Auth::kDigest, "admin", kOddPassword}, "media_service");
  ASSERT_TRUE(reply && reply->status == 200);
  const std::string uri = reply->Value(onvif::kNsSchema, "Uri");
  ASSERT_EQ(uri, Url("192.168.1.64"));

  avformat_network_init();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rtsp_transport", "tcp", 0);
  av_dict_set(&options, "timeout", "10000000", 0);
  const std::string address =
      "rtsp://admin:" + PercentEncoded(kOddPassword) + "@" + uri.substr(uri.find("127.0.0.1"));
  AVFormatContext* raw = nullptr;
  const int opened = avformat_open_input(&raw, address.c_str(), nullptr, &options);
  av_dict_free(&options);
  ASSERT_EQ(opened, 0) << "libavformat's login with the percent-encoded password";
  std::unique_ptr<AVFormatContext, InputClose> input(raw);
  EXPECT_TRUE(Journal("CAM", camsim::kOnvifLogin).empty());
  ASSERT_GE(avformat_find_stream_info(input.get(), nullptr), 0);
  ASSERT_EQ(input->nb_streams, 2u);
  const AVCodecParameters* video = input->streams[0]->codecpar;
  const AVCodecParameters* audio = input->streams[1]->codecpar;
  EXPECT_EQ(video->codec_id, AV_CODEC_ID_H264);
  EXPECT_GT(video->extradata_size, 0) << "the parameter sets of the description";
  EXPECT_EQ(audio->codec_id, AV_CODEC_ID_PCM_MULAW);
  EXPECT_EQ(audio->sample_rate, 8000);

  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(h264));
  ASSERT_GE(avcodec_parameters_to_context(decoder.get(), video), 0);
  decoder->thread_count = 1;
  ASSERT_EQ(avcodec_open2(decoder.get(), h264, nullptr), 0);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(),
                                                       [](AVFrame* f) { av_frame_free(&f); });
  int keys = 0, pictures = 0, sounds = 0;
  std::int64_t lastVideo = AV_NOPTS_VALUE, lastAudio = AV_NOPTS_VALUE;
  // Two seconds and a bit: both key frames of the loop.
  while (pictures < 22 && av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == 0) {
      keys += (packet->flags & AV_PKT_FLAG_KEY) != 0;
      EXPECT_TRUE(lastVideo == AV_NOPTS_VALUE || packet->pts > lastVideo);
      lastVideo = packet->pts;
      EXPECT_EQ(avcodec_send_packet(decoder.get(), packet.get()), 0);
      while (avcodec_receive_frame(decoder.get(), picture.get()) == 0) {
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 180);
        EXPECT_EQ(picture->decode_error_flags, 0);
        ++pictures;
      }
    } else {
      EXPECT_EQ(packet->size, 800) << "a tenth of a second of samples";
      EXPECT_TRUE(lastAudio == AV_NOPTS_VALUE || packet->pts > lastAudio);
      lastAudio = packet->pts;
      ++sounds;
    }
    av_packet_unref(packet.get());
  }
  EXPECT_EQ(pictures, 22);
  EXPECT_GE(keys, 2);
  EXPECT_GE(sounds, 10);
  input.reset();
  ASSERT_TRUE(WaitFor([&] { return Journal("CAM", wire::kCodeStream).size() == 2; }));
  EXPECT_EQ(Journal("CAM", wire::kCodeStream),
            (std::vector<std::string>{"stream: start channel=1", "stream: stop"}));
}

int Status(const std::optional<RtspReply>& reply) {
  return reply ? reply->status : -1;
}

std::string SessionOf(const std::optional<RtspReply>& reply) {
  const std::string session = reply ? reply->Get("session") : std::string();
  return session.substr(0, session.find(';'));
}

TEST_F(RtspStreamTest, LoginsPathsTransportsAndMisuseAreAnsweredAsACameraWould) {
  Start(
      Parse("device serial=CAM ip=192.168.1.64\n"
            "device serial=NOS ip=192.168.1.65\n"
            "device serial=BAD ip=192.168.1.66\n"
            "fault serial=NOS kind=no-stream\n"
            "fault serial=BAD kind=bad-header\n"));
  const std::string cam = Url("192.168.1.64");
  RtspClient client(m_sim->RtspPort());
  auto reply = client.Request("OPTIONS", "*");
  EXPECT_EQ(Status(reply), 200);
  EXPECT_NE(reply->Get("public").find("GET_PARAMETER"), std::string::npos);

  // A challenge without a journal entry, a wrong password refused and journaled, and both forms
  // of a right digest taken.
  reply = client.Request("DESCRIBE", cam);
  ASSERT_EQ(Status(reply), 401);
  EXPECT_EQ(reply->Get("www-authenticate").rfind("Digest realm=\"camsim\"", 0), 0u);
  EXPECT_TRUE(Journal("CAM", camsim::kOnvifLogin).empty());
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam, {}, "Admin124")), 401);
  ASSERT_EQ(Journal("CAM", camsim::kOnvifLogin),
            (std::vector<std::string>{"refused login: admin: wrong user or password (DESCRIBE)"}));
  for (const bool qop : {true, false}) {
    reply = client.Call("DESCRIBE", cam, {"Accept: application/sdp"}, "Admin123", qop);
    ASSERT_EQ(Status(reply), 200) << "qop " << qop;
    EXPECT_EQ(reply->Get("content-type"), "application/sdp");
    EXPECT_EQ(reply->Get("content-base"), cam + "/");
    EXPECT_NE(reply->body.find("a=rtpmap:96 H264/90000"), std::string::npos);
    EXPECT_NE(reply->body.find("packetization-mode=1;sprop-parameter-sets=Z"), std::string::npos);
    EXPECT_NE(reply->body.find("a=control:trackID=0"), std::string::npos);
    EXPECT_EQ(reply->body.find("m=audio"), std::string::npos) << "a device without sound";
  }
  // Another connection's nonce is stale there, not a wrong login.
  RtspClient other(m_sim->RtspPort());
  other.challenge = client.challenge;
  reply = other.Call("DESCRIBE", cam);
  EXPECT_EQ(Status(reply), 401);
  EXPECT_NE(reply->Get("www-authenticate").find("stale=TRUE"), std::string::npos);
  EXPECT_EQ(Journal("CAM", camsim::kOnvifLogin).size(), 1u);

  // Paths of nobody, resources that are not there, and transports the device cannot serve.
  EXPECT_EQ(Status(client.Call("DESCRIBE", Url("10.9.9.9"))), 404);
  const std::string sub =
      "rtsp://127.0.0.1:" + std::to_string(m_sim->RtspPort()) + "/onvif/192.168.1.64/sub";
  EXPECT_EQ(Status(client.Call("DESCRIBE", sub)), 404);
  EXPECT_EQ(Status(client.Call("SETUP", cam + "/trackID=1", {"Transport: RTP/AVP/TCP;unicast"})),
            404);
  EXPECT_EQ(Status(client.Call("SETUP", cam, {"Transport: RTP/AVP/TCP;unicast"})), 459);
  for (const char* transport : {"RTP/AVP;unicast;client_port=5000-5001", "RTP/AVP/UDP;unicast",
                                "RTP/AVP/TCP;multicast", "RTP/AVP/TCP;interleaved=4-9"}) {
    EXPECT_EQ(
        Status(client.Call("SETUP", cam + "/trackID=0", {std::string("Transport: ") + transport})),
        461)
        << transport;
  }
  EXPECT_EQ(Status(client.Call("PLAY", cam + "/", {"Session: 1234"})), 454);

  // The framed faults: a description without parameter sets, and a stream that never comes.
  reply = client.Call("DESCRIBE", Url("192.168.1.66"));
  ASSERT_EQ(Status(reply), 200);
  EXPECT_EQ(reply->body.find("sprop-parameter-sets"), std::string::npos);
  EXPECT_NE(reply->body.find("profile-level-id="), std::string::npos);
  const std::string nos = Url("192.168.1.65");
  reply = client.Call("SETUP", nos + "/trackID=0",
                      {"Transport: RTP/AVP;unicast;client_port=5000-5001,RTP/AVP/TCP;unicast;"
                       "interleaved=0-1"});
  ASSERT_EQ(Status(reply), 200) << "the first transport the device can serve";
  EXPECT_EQ(reply->Get("transport").rfind("RTP/AVP/TCP;unicast;interleaved=0-1", 0), 0u);
  const std::string session = SessionOf(reply);
  EXPECT_EQ(Status(client.Call("PLAY", nos + "/", {"Session: " + session})), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Status(client.Call("GET_PARAMETER", nos + "/", {"Session: " + session})), 200);
  EXPECT_TRUE(client.packets.empty());
  EXPECT_EQ(Journal("NOS", wire::kCodeStream),
            (std::vector<std::string>{"stream: start channel=1"}));

  // What does not parse is answered and the connection ends; the server goes on serving.
  std::string noise(4096, '\0');
  std::uint32_t state = 7;
  for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  noise[0] = 'G';
  const std::string big = "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\nX-Pad: " + std::string(17000, 'a');
  for (const auto& [bytes, status] : std::vector<std::pair<std::string, int>>{
           {noise, 400},
           {"OPTIONS * RTSP/1.0\r\n\r\n", 400},
           {"OPTIONS * HTTP/1.1\r\nCSeq: 1\r\n\r\n", 400},
           {"OPTIONS * RTSP/2.0\r\nCSeq: 1\r\n\r\n", 505},
           {"OPTIONS * RTSP/1.0\r\nCSeq: 1\r\nCSeq: 2\r\n\r\n", 400},
           {"OPTIONS\trtsp:// RTSP/1.0\r\nCSeq: 1\r\n\r\n", 400},
           {big + "\r\n\r\n", 413},
           {big, 413},
           {"GET_PARAMETER * RTSP/1.0\r\nCSeq: 1\r\nContent-Length: 100000\r\n\r\n", 413}}) {
    RtspClient misuse(m_sim->RtspPort());
    misuse.Send(bytes);
    EXPECT_EQ(Status(misuse.Receive()), status) << bytes.substr(0, 40);
    EXPECT_TRUE(misuse.Ends()) << bytes.substr(0, 40);
  }
  RtspClient chatty(m_sim->RtspPort());
  chatty.Send(
      std::string("$\x01\x00\x03"
                  "abc",
                  7));
  EXPECT_EQ(Status(chatty.Request("OPTIONS", "*")), 200) << "the client's RTCP is skipped";
  chatty.Send("GET_PARAMETER * RTSP/1.0\r\nCSeq: 2\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(Status(chatty.Receive()), 200) << "a keep-alive; its body is read past";
  EXPECT_EQ(Status(chatty.Request("OPTIONS", "*")), 200);
}

// The schemes a camera's RTSP server may ask for: SHA-256 digest alone, SHA-256 and MD5, or
// Basic alone; each takes only what it offered, and every DESCRIBE is journaled with the scheme
// of the credentials it carried.
TEST_F(RtspStreamTest, EachRtspLoginSchemeTakesOnlyWhatItOffers) {
  Start(
      Parse("device serial=SHA ip=192.168.1.64 rtsp_auth=sha256\n"
            "device serial=TWO ip=192.168.1.65 rtsp_auth=both\n"
            "device serial=BAS ip=192.168.1.66 rtsp_auth=basic\n"));
  RtspClient client(m_sim->RtspPort());
  const std::string sha = Url("192.168.1.64");
  auto reply = client.Request("DESCRIBE", sha);
  ASSERT_EQ(Status(reply), 401);
  EXPECT_EQ(reply->Get("www-authenticate").find("MD5"), std::string::npos);
  EXPECT_NE(reply->Get("www-authenticate").find("algorithm=SHA-256"), std::string::npos);
  client.challenge = onvif::ParseDigestChallenge(reply->Get("www-authenticate"));
  ASSERT_TRUE(client.challenge);
  EXPECT_EQ(Status(client.Call("DESCRIBE", sha)), 200);
  client.challenge->algorithm = onvif::DigestAlgorithm::kMd5;
  EXPECT_EQ(Status(client.Call("DESCRIBE", sha)), 401);
  EXPECT_EQ(Journal("SHA", camsim::kOnvifLogin),
            (std::vector<std::string>{
                "refused login: admin: digest credentials not for this challenge or request "
                "(DESCRIBE)"}));

  RtspClient both(m_sim->RtspPort());
  const std::string two = Url("192.168.1.65");
  reply = both.Request("DESCRIBE", two);
  ASSERT_EQ(Status(reply), 401);
  std::vector<std::string> challenges;
  for (const auto& [name, value] : reply->headers) {
    if (name == "www-authenticate") challenges.push_back(value.substr(value.find("algorithm=")));
  }
  ASSERT_EQ(challenges.size(), 2u);
  EXPECT_EQ(challenges[0].rfind("algorithm=SHA-256", 0), 0u) << "SHA-256 offered first";
  EXPECT_EQ(challenges[1].rfind("algorithm=MD5", 0), 0u);
  both.challenge = onvif::ParseDigestChallenge(reply->Get("www-authenticate"));
  ASSERT_TRUE(both.challenge);
  for (const auto algorithm : {onvif::DigestAlgorithm::kSha256, onvif::DigestAlgorithm::kMd5}) {
    both.challenge->algorithm = algorithm;
    EXPECT_EQ(Status(both.Call("DESCRIBE", two)), 200);
  }

  RtspClient basic(m_sim->RtspPort());
  const std::string bas = Url("192.168.1.66");
  reply = basic.Request("DESCRIBE", bas);
  ASSERT_EQ(Status(reply), 401);
  EXPECT_EQ(reply->Get("www-authenticate"), "Basic realm=\"camsim\"");
  basic.challenge = client.challenge;
  EXPECT_EQ(Status(basic.Call("DESCRIBE", bas)), 401) << "a digest where Basic is asked for";
  EXPECT_EQ(Status(basic.Request("DESCRIBE", bas, {"Authorization: Basic YWRtaW46QWRtaW4xMjQ="})),
            401);
  EXPECT_EQ(Status(basic.Request("DESCRIBE", bas, {"Authorization: Basic !!!!"})), 401);
  reply = basic.Request("DESCRIBE", bas, {"Authorization: Basic YWRtaW46QWRtaW4xMjM="});
  ASSERT_EQ(Status(reply), 200);
  EXPECT_NE(reply->body.find("a=rtpmap:96 H264/90000"), std::string::npos);
  EXPECT_EQ(
      Journal("BAS", camsim::kOnvifLogin),
      (std::vector<std::string>{"refused login: : only basic credentials are taken (DESCRIBE)",
                                "refused login: admin: wrong user or password (DESCRIBE)",
                                "refused login: : malformed basic credentials (DESCRIBE)"}));
  EXPECT_EQ(Journal("BAS", camsim::kOnvifRtspDescribe),
            (std::vector<std::string>{"DESCRIBE: none", "DESCRIBE: digest", "DESCRIBE: basic",
                                      "DESCRIBE: basic", "DESCRIBE: basic"}));
}

// A device whose main profile is H.265 or MPEG-4 streams it, and its H.264 sub profile beside
// it at the smaller size; FFmpeg's own client plays each and decodes every picture without damage.
TEST_F(RtspStreamTest, EveryProfileStreamsItsCodecAsFfmpegDecodesIt) {
  Start(
      Parse("device serial=HEV ip=192.168.1.64 main_codec=h265\n"
            "device serial=MP4 ip=192.168.1.65 main_codec=mpeg4\n"));
  avformat_network_init();
  struct Case {
    std::string ip;
    std::string profile;
    AVCodecID codec;
    int width;
    int height;
  };
  for (const Case& expected : {Case{"192.168.1.64", "main", AV_CODEC_ID_HEVC, 320, 180},
                               Case{"192.168.1.64", "sub", AV_CODEC_ID_H264, 160, 90},
                               Case{"192.168.1.65", "main", AV_CODEC_ID_MPEG4, 320, 180}}) {
    SCOPED_TRACE(expected.ip + " " + expected.profile);
    std::string uri = Url(expected.ip);
    uri = uri.substr(0, uri.size() - 4) + expected.profile;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    av_dict_set(&options, "timeout", "10000000", 0);
    const std::string address = "rtsp://admin:Admin123@" + uri.substr(uri.find("127.0.0.1"));
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, address.c_str(), nullptr, &options);
    av_dict_free(&options);
    ASSERT_EQ(opened, 0);
    std::unique_ptr<AVFormatContext, InputClose> input(raw);
    ASSERT_GE(avformat_find_stream_info(input.get(), nullptr), 0);
    const AVCodecParameters* video = input->streams[0]->codecpar;
    EXPECT_EQ(video->codec_id, expected.codec);
    EXPECT_GT(video->extradata_size, 0) << "the parameter sets of the description";
    const AVCodec* codec = avcodec_find_decoder(video->codec_id);
    ASSERT_NE(codec, nullptr);
    std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    ASSERT_GE(avcodec_parameters_to_context(decoder.get(), video), 0);
    decoder->thread_count = 1;
    ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(),
                                                         [](AVFrame* f) { av_frame_free(&f); });
    int pictures = 0;
    while (pictures < 12 && av_read_frame(input.get(), packet.get()) >= 0) {
      EXPECT_EQ(avcodec_send_packet(decoder.get(), packet.get()), 0);
      while (avcodec_receive_frame(decoder.get(), picture.get()) == 0) {
        EXPECT_EQ(picture->width, expected.width);
        EXPECT_EQ(picture->height, expected.height);
        EXPECT_EQ(picture->decode_error_flags, 0);
        ++pictures;
      }
      av_packet_unref(packet.get());
    }
    EXPECT_EQ(pictures, 12);
  }
  RtspClient client(m_sim->RtspPort());
  const std::string none = Url("192.168.1.64");
  EXPECT_EQ(Status(client.Call("DESCRIBE", none.substr(0, none.size() - 4) + "third")), 404);
}

// One RTP packet, as far as the checks below read it.
struct Rtp {
  bool marker = false;
  int type = 0;
  std::uint16_t sequence = 0;
  std::uint32_t timestamp = 0;
  std::uint32_t ssrc = 0;
  std::vector<std::uint8_t> payload;
};

std::optional<Rtp> ParseRtp(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 12 || (bytes[0] & 0xC0) != 0x80 || (bytes[0] & 0x3F) != 0) return {};
  Rtp rtp;
  rtp.marker = (bytes[1] & 0x80) != 0;
  rtp.type = bytes[1] & 0x7F;
  rtp.sequence = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
  rtp.timestamp =
      static_cast<std::uint32_t>(bytes[4]) << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7];
  rtp.ssrc =
      static_cast<std::uint32_t>(bytes[8]) << 24 | bytes[9] << 16 | bytes[10] << 8 | bytes[11];
  rtp.payload.assign(bytes.begin() + 12, bytes.end());
  return rtp;
}

// The value of key in the RTP-Info entry of url.
std::uint32_t RtpInfo(const std::string& info, const std::string& url, const std::string& key) {
  const std::size_t entry = info.find("url=" + url + ";");
  const std::size_t at = entry == std::string::npos ? entry : info.find(key + "=", entry);
  return at == std::string::npos
             ? 0
             : static_cast<std::uint32_t>(std::stoul(info.substr(at + key.size() + 1)));
}

// The account lock counts wrong logins by RTSP and by SOAP alike, and then stops both.
TEST_F(RtspStreamTest, AccountLockCountsAndStopsRtspAndSoapLoginsAlike) {
  Start(Parse("device serial=CAM ip=192.168.1.64 lockout=3\n"));
  const std::string cam = Url("192.168.1.64");
  OnvifCaller soap(m_sim->Port(), "192.168.1.64");
  const auto soapStatus = [&soap](const Credentials& credentials) {
    const auto reply = soap.Call("<tds:GetDeviceInformation/>", credentials);
    return reply ? reply->status : 0;
  };
  RtspClient client(m_sim->RtspPort());
  // Two wrong by RTSP, a right one by SOAP: the count starts again.
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam, {}, "Admin124")), 401);
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam, {}, "Admin124")), 401);
  EXPECT_EQ(soapStatus({}), 200);
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam)), 200);
  // Two wrong by RTSP and one by SOAP lock the account for both, right password or not.
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam, {}, "Admin124")), 401);
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam, {}, "Admin124")), 401);
  EXPECT_EQ(soapStatus({Auth::kDigest, "admin", "Admin124"}), 401);
  EXPECT_EQ(Status(client.Call("DESCRIBE", cam)), 401);
  EXPECT_EQ(soapStatus({}), 401);
  const std::vector<std::string> refused = Journal("CAM", camsim::kOnvifLogin);
  ASSERT_EQ(refused.size(), 7u);
  EXPECT_EQ(refused[5], "refused login: admin: locked after 3 wrong logins (DESCRIBE)");
  EXPECT_NE(refused[6].find("locked after 3 wrong logins"), std::string::npos);
}

TEST_F(RtspStreamTest, PacketsAreRfc6184AndStopWithTheSessionOrTheDevice) {
  Start(Parse("device serial=CAM ip=192.168.1.64 audio=1 reboot_ms=60000\n"));
  const std::string cam = Url("192.168.1.64");
  RtspClient client(m_sim->RtspPort());
  auto reply = client.Call("DESCRIBE", cam);
  ASSERT_EQ(Status(reply), 200);
  EXPECT_NE(reply->body.find("a=rtpmap:0 PCMU/8000"), std::string::npos);
  EXPECT_NE(reply->body.find("a=control:trackID=1"), std::string::npos);
  reply =
      client.Call("SETUP", cam + "/trackID=0", {"Transport: RTP/AVP/TCP;unicast;interleaved=0-1"});
  ASSERT_EQ(Status(reply), 200);
  const std::string session = SessionOf(reply);
  EXPECT_NE(reply->Get("session").find(";timeout=60"), std::string::npos);
  EXPECT_EQ(Status(client.Call(
                "SETUP", cam + "/trackID=1",
                {"Transport: RTP/AVP/TCP;unicast;interleaved=1-2", "Session: " + session})),
            461)
      << "the video's RTCP channel";
  EXPECT_EQ(Status(client.Call(
                "SETUP", cam + "/trackID=1",
                {"Transport: RTP/AVP/TCP;unicast;interleaved=2-3", "Session: " + session})),
            200);
  reply = client.Call("PLAY", cam + "/", {"Session: " + session, "Range: npt=0.000-"});
  ASSERT_EQ(Status(reply), 200);
  const std::string info = reply->Get("rtp-info");
  auto sequence = static_cast<std::uint16_t>(RtpInfo(info, cam + "/trackID=0", "seq"));
  std::uint32_t timestamp = RtpInfo(info, cam + "/trackID=0", "rtptime");
  std::uint32_t audioTime = RtpInfo(info, cam + "/trackID=1", "rtptime");

  // Twelve access units: the loop's two key frames are among them.
  std::optional<std::uint32_t> ssrc;
  std::vector<std::vector<int>> units(1);  // the NAL unit types of each access unit
  int fragments = 0, reports = 0, sounds = 0;
  bool inFragment = false;
  while (units.size() <= 12) {
    const auto packet = client.Packet();
    ASSERT_TRUE(packet);
    if (packet->channel % 2 == 1) {
      EXPECT_EQ(packet->bytes.size(), 28u);
      reports += packet->bytes.size() > 1 && packet->bytes[1] == 200;
      continue;
    }
    const auto rtp = ParseRtp(packet->bytes);
    ASSERT_TRUE(rtp);
    if (packet->channel == 2) {
      EXPECT_EQ(rtp->type, 0);
      EXPECT_EQ(rtp->payload.size(), 800u);
      EXPECT_EQ(rtp->timestamp, audioTime);
      audioTime += 800;
      ++sounds;
      continue;
    }
    ASSERT_EQ(packet->channel, 0);
    EXPECT_EQ(rtp->type, 96);
    EXPECT_EQ(rtp->sequence, sequence++);
    EXPECT_EQ(rtp->timestamp, timestamp);
    if (!ssrc) ssrc = rtp->ssrc;
    EXPECT_EQ(rtp->ssrc, *ssrc);
    ASSERT_FALSE(rtp->payload.empty());
    EXPECT_LE(rtp->payload.size(), 1400u);
    const int type = rtp->payload[0] & 0x1F;
    if (type == 28) {
      ASSERT_GE(rtp->payload.size(), 2u);
      const bool start = (rtp->payload[1] & 0x80) != 0, end = (rtp->payload[1] & 0x40) != 0;
      EXPECT_EQ(start, !inFragment);
      if (start) units.back().push_back(rtp->payload[1] & 0x1F);
      inFragment = !end;
      fragments += end;
    } else {
      EXPECT_FALSE(inFragment);
      units.back().push_back(type);
    }
    if (rtp->marker) {
      EXPECT_FALSE(inFragment);
      units.emplace_back();
      timestamp += 9000;
    }
  }
  units.pop_back();
  int keys = 0;
  for (const std::vector<int>& types : units) {
    const auto idr = std::find(types.begin(), types.end(), 5);
    if (idr == types.end()) continue;
    ++keys;
    EXPECT_GE(std::count(types.begin(), idr, 7), 1) << "the parameter sets before each IDR";
    EXPECT_GE(std::count(types.begin(), idr, 8), 1);
  }
  EXPECT_GE(keys, 2);
  EXPECT_GT(fragments, 0) << "key frames are larger than a packet";
  EXPECT_GE(reports, 2);
  EXPECT_GE(sounds, 10);

  // After TEARDOWN's answer nothing more comes, on a connection that stays open.
  EXPECT_EQ(Status(client.Call("TEARDOWN", cam + "/", {"Session: " + session})), 200);
  client.packets.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Status(client.Request("OPTIONS", "*")), 200);
  EXPECT_TRUE(client.packets.empty());
  EXPECT_EQ(Journal("CAM", wire::kCodeStream),
            (std::vector<std::string>{"stream: start channel=1", "stream: stop"}));

  // A device that restarts ends its streams, and its path has nobody until it is back.
  RtspClient viewer(m_sim->RtspPort());
  reply = viewer.Call("SETUP", cam + "/trackID=0", {"Transport: RTP/AVP/TCP;unicast"});
  ASSERT_EQ(Status(reply), 200);
  EXPECT_NE(reply->Get("transport").find("interleaved=0-1"), std::string::npos);
  ASSERT_EQ(Status(viewer.Call("PLAY", cam, {"Session: " + SessionOf(reply)})), 200);
  ASSERT_TRUE(viewer.Packet());
  const auto rebooted = OnvifCaller(m_sim->Port(), "192.168.1.64").Call("<tds:SystemReboot/>");
  ASSERT_TRUE(rebooted && rebooted->status == 200);
  EXPECT_TRUE(viewer.Ends());
  EXPECT_EQ(Journal("CAM", wire::kCodeStream).size(), 4u);
  EXPECT_EQ(Journal("CAM", wire::kCodeStream).back(), "stream: stop");
  EXPECT_EQ(Status(RtspClient(m_sim->RtspPort()).Request("OPTIONS", cam)), 404);
}

}  // namespace
