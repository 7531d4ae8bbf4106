// Records a PipeWire sink's monitor for tools/lib/sound_server.sh, with the
// moment the sink took every block: writes raw signed 16-bit stereo to
// FILE and, for every block, a line "FRAME NS" to TIMES, the index of the
// block's first frame in FILE and the CLOCK_MONOTONIC time in nanoseconds
// at which the graph's cycle that carried it began (the driver's timer,
// as the stream's clock gives it). Runs until SIGTERM or SIGINT.
// Usage: sound_server_record SINK RATE FILE TIMES
#include <inttypes.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

struct recorder {
   struct pw_main_loop *loop;
   struct pw_stream *stream;
   FILE *out, *times;
   uint64_t frames;
};

// Takes one block of the monitor, in the stream's real-time thread.
static void on_process(void *data)
{
   struct recorder *r = data;
   struct pw_buffer *b = pw_stream_dequeue_buffer(r->stream);
   if (!b)
      return;
   struct spa_data *d = &b->buffer->datas[0];
   if (d->data && d->chunk) {
      uint32_t offset = SPA_MIN(d->chunk->offset, d->maxsize);
      uint32_t size = SPA_MIN(d->chunk->size, d->maxsize - offset);
      struct pw_time time;
      pw_stream_get_time_n(r->stream, &time, sizeof time);
      fwrite(SPA_PTROFF(d->data, offset, void), 1, size, r->out);
      fprintf(r->times, "%" PRIu64 " %" PRId64 "\n", r->frames, time.now);
      fflush(r->out);
      fflush(r->times);
      r->frames += size / 4;
   }
   pw_stream_queue_buffer(r->stream, b);
}

static const struct pw_stream_events stream_events = {
   PW_VERSION_STREAM_EVENTS,
   .process = on_process,
};

// Ends the main loop on SIGTERM or SIGINT.
static void on_signal(void *data, int signal_number)
{
   (void)signal_number;
   pw_main_loop_quit(((struct recorder *)data)->loop);
}

int main(int argc, char *argv[])
{
   if (argc != 5) {
      fprintf(stderr, "usage: sound_server_record SINK RATE FILE TIMES\n");
      return 2;
   }
   struct recorder r = {0};
   unsigned rate = (unsigned)atoi(argv[2]);
   r.out = fopen(argv[3], "wb");
   r.times = fopen(argv[4], "w");
   if (!r.out || !r.times) {
      perror("sound_server_record");
      return 1;
   }
   pw_init(&argc, &argv);
   r.loop = pw_main_loop_new(NULL);
   struct pw_loop *loop = pw_main_loop_get_loop(r.loop);
   pw_loop_add_signal(loop, SIGTERM, on_signal, &r);
   pw_loop_add_signal(loop, SIGINT, on_signal, &r);
   // The recorder asks for the default quantum, so it never makes the
   // graph run in smaller blocks than a client alone would.
   char latency[32];
   snprintf(latency, sizeof latency, "1024/%u", rate);
   r.stream = pw_stream_new_simple(
      loop, "kx52 monitor recorder",
      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                        PW_KEY_MEDIA_ROLE, "Production", PW_KEY_TARGET_OBJECT, argv[1],
                        PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_NODE_LATENCY, latency, NULL),
      &stream_events, &r);
   uint8_t buffer[1024];
   struct spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
   struct spa_audio_info_raw info = {.format = SPA_AUDIO_FORMAT_S16_LE, .rate = rate, .channels = 2};
   info.position[0] = SPA_AUDIO_CHANNEL_FL;
   info.position[1] = SPA_AUDIO_CHANNEL_FR;
   const struct spa_pod *params[1] = {
      spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
   if (pw_stream_connect(r.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                         PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                            PW_STREAM_FLAG_RT_PROCESS,
                         params, 1) < 0) {
      fprintf(stderr, "sound_server_record: cannot connect to %s\n", argv[1]);
      return 1;
   }
   pw_main_loop_run(r.loop);
   pw_stream_destroy(r.stream);
   pw_main_loop_destroy(r.loop);
   fclose(r.out);
   fclose(r.times);
   pw_deinit();
   return 0;
}
