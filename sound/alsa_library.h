#pragma once

// libasound, loaded the first time a command plays, records or lists devices. Most runs of
// the CLI only write a file, and loading the library and its configuration costs more than
// all the rest of their start-up.

#include <alsa/asoundlib.h>

#include <string>

namespace quorvel::sound {

// Every call of libasound that the players, the capture and the device list make.
#define QUORVEL_ALSA_CALLS(CALL)                 \
    CALL(snd_strerror)                           \
    CALL(snd_lib_error_set_handler)              \
    CALL(snd_pcm_open)                           \
    CALL(snd_pcm_close)                          \
    CALL(snd_pcm_set_params)                     \
    CALL(snd_pcm_prepare)                        \
    CALL(snd_pcm_start)                          \
    CALL(snd_pcm_drain)                          \
    CALL(snd_pcm_drop)                           \
    CALL(snd_pcm_recover)                        \
    CALL(snd_pcm_wait)                           \
    CALL(snd_pcm_readi)                          \
    CALL(snd_pcm_writei)                         \
    CALL(snd_pcm_hw_params_malloc)               \
    CALL(snd_pcm_hw_params_free)                 \
    CALL(snd_pcm_hw_params_any)                  \
    CALL(snd_pcm_hw_params)                      \
    CALL(snd_pcm_hw_params_set_access)           \
    CALL(snd_pcm_hw_params_test_format)          \
    CALL(snd_pcm_hw_params_set_format)           \
    CALL(snd_pcm_hw_params_test_rate)            \
    CALL(snd_pcm_hw_params_set_rate_resample)    \
    CALL(snd_pcm_hw_params_set_rate_minmax)      \
    CALL(snd_pcm_hw_params_set_rate_near)        \
    CALL(snd_pcm_hw_params_get_channels_min)     \
    CALL(snd_pcm_hw_params_get_channels_max)     \
    CALL(snd_pcm_hw_params_set_channels)         \
    CALL(snd_pcm_hw_params_set_channels_near)    \
    CALL(snd_pcm_hw_params_set_buffer_time_near) \
    CALL(snd_pcm_hw_params_set_period_time_near) \
    CALL(snd_pcm_hw_params_get_period_size)      \
    CALL(snd_device_name_hint)                   \
    CALL(snd_device_name_get_hint)               \
    CALL(snd_device_name_free_hint)              \
    CALL(snd_config_update)                      \
    CALL(snd_config_search)                      \
    CALL(snd_config_get_id)                      \
    CALL(snd_config_iterator_first)              \
    CALL(snd_config_iterator_next)               \
    CALL(snd_config_iterator_end)                \
    CALL(snd_config_iterator_entry)

struct AlsaLibrary {
#define QUORVEL_ALSA_POINTER(name) decltype(&::name) name = nullptr;
    QUORVEL_ALSA_CALLS(QUORVEL_ALSA_POINTER)
#undef QUORVEL_ALSA_POINTER
    // The library's configuration tree, which snd_config_update() keeps current.
    snd_config_t** snd_config = nullptr;
};

// The library, loaded once and kept to the end of the process, its own diagnostics to
// standard error silenced (the callers report one line each). nullptr with the reason in
// `error` when it cannot be loaded. Safe from any thread; call it before forking a player.
const AlsaLibrary* LoadAlsaLibrary(std::string& error);

// A device's hardware parameters for the time they are asked or set; null when there was no
// memory for them.
class AlsaHardwareParameters {
public:
    explicit AlsaHardwareParameters(const AlsaLibrary& alsa) : m_alsa(alsa) {
        if (alsa.snd_pcm_hw_params_malloc(&m_params) < 0) m_params = nullptr;
    }
    ~AlsaHardwareParameters() {
        if (m_params) m_alsa.snd_pcm_hw_params_free(m_params);
    }
    AlsaHardwareParameters(const AlsaHardwareParameters&) = delete;
    AlsaHardwareParameters& operator=(const AlsaHardwareParameters&) = delete;

    snd_pcm_hw_params_t* get() const { return m_params; }

private:
    const AlsaLibrary& m_alsa;
    snd_pcm_hw_params_t* m_params = nullptr;
};

}  // namespace quorvel::sound
