import type { AppDeps } from "../boot/appDeps";

/** What the frame takes from the container; the whole `AppDeps` fits. */
export type FrameDeps = Pick<
  AppDeps,
  "demo" | "app" | "api" | "media" | "images" | "connectivity" | "now"
>;
