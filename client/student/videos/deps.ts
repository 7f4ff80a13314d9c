import type { Connectivity, ImageLoader } from "../../core/boot/appDeps";
import type { VideoSources } from "../../core/boot/videos";
import type { MediaSlice } from "../../core/service";

export interface VideosDeps {
  schoolId: string;
  media: MediaSlice<{ gallery: "list" | "get" | "saveProgress" }>;
  images: ImageLoader;
  connectivity: Connectivity;
  /** Sources for stored videos; "unsupported" where this window cannot play them. */
  videos: VideoSources;
  now(): number;
}
