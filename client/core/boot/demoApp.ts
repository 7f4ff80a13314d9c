import type { AppInfo } from "../service/config";

/** Outside the host the demo speaks as the defined default client. */
export const DEMO_APP: AppInfo = { platform: "macos", version: "1.0.0" };
