// The ONVIF face's RTSP streams as other makers' cameras serve them: the login schemes they ask
// for, and main profiles in other codecs beside an H.264 sub profile.
#include "rtsp_test_client.h"

namespace {

using namespace rtsp_test;
using namespace onvif_test;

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
    EXPECT_GT(video->extradata_size, 0) << "the SDP carries the parameter sets";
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

}  // namespace
