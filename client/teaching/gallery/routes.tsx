import type { ScreenTable } from "../../core/frame/RouteScreen";
import { GalleryScreen } from "./GalleryScreen";

/** The school's video gallery, for teachers and school admins alike. */
export const galleryRouteScreens: ScreenTable = {
  gallery: GalleryScreen,
};
