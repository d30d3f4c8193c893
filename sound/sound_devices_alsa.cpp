#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "sound/alsa_library.h"
#include "sound/sound_devices.h"

namespace quorvel::sound {

namespace {

// Takes everything and gives silence: no device to listen to.
constexpr char kNullDevice[] = "null";

std::string Hint(const AlsaLibrary& alsa, void* hint, const char* id) {
    char* value = alsa.snd_device_name_get_hint(hint, id);
    if (!value) return {};
    std::string text = value;
    free(value);
    return text;
}

// Some plugins' libraries (JACK's) write to standard error when their server is not running;
// while devices are asked, that goes nowhere.
class QuietStandardError {
public:
    QuietStandardError() : m_saved(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (m_saved < 0) return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved;
};

// Asks the device in one direction for its rates and channels, without waiting for a busy
// one; false when it cannot be opened.
bool Ask(const AlsaLibrary& alsa, SoundDevice& device, snd_pcm_stream_t stream) {
    snd_pcm_t* pcm = nullptr;
    if (alsa.snd_pcm_open(&pcm, device.name.c_str(), stream, SND_PCM_NONBLOCK) < 0) return false;
    const AlsaHardwareParameters held(alsa);
    snd_pcm_hw_params_t* params = held.get();
    if (params && alsa.snd_pcm_hw_params_any(pcm, params) >= 0) {
        for (const std::uint32_t rate : kListedRates) {
            if (alsa.snd_pcm_hw_params_test_rate(pcm, params, rate, 0) == 0 &&
                std::find(device.rates.begin(), device.rates.end(), rate) == device.rates.end())
                device.rates.push_back(rate);
        }
        unsigned low = 0, high = 0;
        if (alsa.snd_pcm_hw_params_get_channels_min(params, &low) == 0 &&
            alsa.snd_pcm_hw_params_get_channels_max(params, &high) == 0) {
            device.minChannels = device.minChannels ? std::min(device.minChannels, low) : low;
            device.maxChannels = std::max(device.maxChannels, high);
        }
    }
    alsa.snd_pcm_close(pcm);
    std::sort(device.rates.begin(), device.rates.end());
    return true;
}

// Asks a device in the directions it has; false when it opened in none.
bool AskBoth(const AlsaLibrary& alsa, SoundDevice& device) {
    const bool capture = device.capture && Ask(alsa, device, SND_PCM_STREAM_CAPTURE);
    const bool playback = device.playback && Ask(alsa, device, SND_PCM_STREAM_PLAYBACK);
    return capture || playback;
}

bool Listed(const std::vector<SoundDevice>& devices, const std::string& name) {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const SoundDevice& device) { return device.name == name; });
}

// The devices defined in the configuration by name alone (the user's own, "default"),
// which the hints leave out unless their definition carries one: those that open.
void AddConfiguredDevices(const AlsaLibrary& alsa, std::vector<SoundDevice>& devices) {
    snd_config_t* pcms = nullptr;
    if (alsa.snd_config_update() < 0 || alsa.snd_config_search(*alsa.snd_config, "pcm", &pcms) < 0)
        return;
    for (snd_config_iterator_t it = alsa.snd_config_iterator_first(pcms);
         it != alsa.snd_config_iterator_end(pcms); it = alsa.snd_config_iterator_next(it)) {
        snd_config_t* entry = alsa.snd_config_iterator_entry(it);
        const char* id = nullptr;
        snd_config_t* args = nullptr;
        if (alsa.snd_config_get_id(entry, &id) < 0 || !id || Listed(devices, id)) continue;
        // A definition that takes arguments (hw, plughw) is reached through the hints.
        if (alsa.snd_config_search(entry, "@args", &args) == 0) continue;
        SoundDevice device;
        device.name = id;
        if (device.name == kNullDevice) continue;
        device.capture = Ask(alsa, device, SND_PCM_STREAM_CAPTURE);
        device.playback = Ask(alsa, device, SND_PCM_STREAM_PLAYBACK);
        if (device.capture || device.playback) devices.push_back(std::move(device));
    }
}

}  // namespace

std::vector<SoundDevice> ListSoundDevices() {
    std::vector<SoundDevice> devices;
    // Without the library there is no device it could reach.
    std::string unloaded;
    const AlsaLibrary* library = LoadAlsaLibrary(unloaded);
    if (!library) return devices;
    const AlsaLibrary& alsa = *library;
    const QuietStandardError quiet;
    void** hints = nullptr;
    if (alsa.snd_device_name_hint(-1, "pcm", &hints) < 0) hints = nullptr;
    for (void** hint = hints; hints && *hint; ++hint) {
        SoundDevice device;
        device.name = Hint(alsa, *hint, "NAME");
        if (device.name.empty() || device.name == kNullDevice) continue;
        std::string description = Hint(alsa, *hint, "DESC");
        std::replace(description.begin(), description.end(), '\n', ' ');
        device.description = description;
        // No direction means both.
        const std::string direction = Hint(alsa, *hint, "IOID");
        device.capture = direction != "Output";
        device.playback = direction != "Input";
        // A card's device ("hw:CARD=PCH,DEV=0") is listed even while busy; a plugin that
        // needs something else to be running only when it opens.
        if (!AskBoth(alsa, device) && device.name.find(':') == std::string::npos) continue;
        devices.push_back(std::move(device));
    }
    if (hints) alsa.snd_device_name_free_hint(hints);
    AddConfiguredDevices(alsa, devices);
    return devices;
}

}  // namespace quorvel::sound
