import type { DemoOperations } from "../routes/route";
import { create, grantUpload, remove, setVisibility, update } from "./gallery";
import { get, list, saveProgress } from "./operations";

// The school's videos: what students and staff watch, and the gallery staff keep.
export const videoOperations: DemoOperations = {
  "gallery.list": list,
  "gallery.get": get,
  "gallery.saveProgress": saveProgress,
  "gallery.grantUpload": grantUpload,
  "gallery.create": create,
  "gallery.update": update,
  "gallery.remove": remove,
  "gallery.setVisibility": setVisibility,
};
