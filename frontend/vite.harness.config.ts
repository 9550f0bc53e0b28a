// The editor's browser-test page: the manuscript pane and the find bar over a
// project kept in local storage. Built only for the browser tests, never into
// the program.
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  root: "editor-harness",
  base: "./",
  build: {
    outDir: "../dist-harness",
    emptyOutDir: true,
    chunkSizeWarningLimit: 2000,
  },
});
