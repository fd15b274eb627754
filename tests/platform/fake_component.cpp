// SPDX-License-Identifier: GPL-3.0-or-later
// A media-support component for the registration tests; its registration entry returns
// what the build gives it.
extern "C" long DllRegisterServer() { return FAKE_REGISTER_RESULT; }
