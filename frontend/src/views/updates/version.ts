// The version this page belongs to and the update service it asks. Both are
// build settings (VITE_QUILLORA_VERSION, VITE_UPDATE_ORIGIN); the version
// matches the one the native program is built with.
export const CURRENT_VERSION: string = import.meta.env.VITE_QUILLORA_VERSION || "2.1.8";
export const UPDATE_ORIGIN: string = import.meta.env.VITE_UPDATE_ORIGIN || "https://updates.quillora.app";
