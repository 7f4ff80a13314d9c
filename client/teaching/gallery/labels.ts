import type { ClassLevel } from "../../core/service/catalogue/records";

/** How a class level is named on screen: "Class XI", never "Class 11". */
export const LEVEL_NAMES: Readonly<Record<ClassLevel, string>> = { 11: "XI", 12: "XII" };

export const PROVIDER_KEYS = {
  youtube: "desktop.videos.source.youtube",
  vimeo: "desktop.videos.source.vimeo",
} as const;

export const SOURCE_KEYS = {
  ...PROVIDER_KEYS,
  upload: "desktop.videos.source.upload",
} as const;
