// The host's own platform library, which shares its target name with nothing of ours.
const char* host_platform_name() { return "host platform"; }
