import type { ServiceConfig } from "../config";
import { bindGroup, type BoundGroup, type OperationGroup } from "../operation";
import {
  webUploadRoad,
  type Uploader,
  type UploadProgressListener,
  type UploadTarget,
} from "../uploader";
import { account } from "./account";
import { attempts } from "./attempts";
import { bookmarks } from "./bookmarks";
import { gallery } from "./gallery";
import { labEvents } from "./labEvents";
import { notifications } from "./notifications";
import { profile } from "./profile";
import { progress } from "./progress";
import { rehearsal } from "./rehearsal";
import { schoolAdmin } from "./schoolAdmin";
import { session } from "./session";
import { student } from "./student";
import { teacher } from "./teacher";
import { teacherAuthoring } from "./teacherAuthoring";
import { teacherFormats } from "./teacherFormats";
import { teacherImports } from "./teacherImports";
import { teacherLibrary } from "./teacherLibrary";
import { teacherRecords } from "./teacherRecords";
import { teacherResults } from "./teacherResults";
import { teacherRoster } from "./teacherRoster";
import { workspace } from "./workspace";

// Every group of the `api` facade, as declared.
export const apiCatalogue = {
  session,
  account,
  notifications,
  attempts,
  labEvents,
  progress,
  rehearsal,
  bookmarks,
  student,
  teacher,
  teacherResults,
  teacherRecords,
  teacherRoster,
  teacherAuthoring,
  teacherLibrary,
  teacherImports,
  teacherFormats,
  schoolAdmin,
};

const operationGroups = { ...apiCatalogue, workspace, profile, gallery };

// Every declared group of every facade, keyed by facade and group.
export const fullCatalogue: Record<string, OperationGroup> = operationGroups;

type Groups = typeof operationGroups;

/** An operation's name: its group and its key in the group, as in "teacher.classrooms". */
export type OperationName = {
  [G in keyof Groups & string]: `${G}.${keyof Groups[G] & string}`;
}[keyof Groups & string];

type ApiGroups = {
  readonly [K in keyof typeof apiCatalogue]: BoundGroup<(typeof apiCatalogue)[K]>;
};

export type Api = Omit<ApiGroups, "teacherImports"> & {
  readonly teacherImports: ApiGroups["teacherImports"] & {
    // Sends the file's bytes as the creation's target says, by the configured upload road.
    readonly upload: (
      upload: UploadTarget,
      file: Blob,
      onProgress?: UploadProgressListener,
    ) => ReturnType<Uploader["put"]>;
  };
};
export type Workspace = BoundGroup<typeof workspace>;
export type ProfileFacade = BoundGroup<typeof profile>;
export type GalleryFacade = BoundGroup<typeof gallery>;

export interface Media {
  readonly profile: ProfileFacade;
  readonly gallery: GalleryFacade;
  readonly uploader: Uploader;
}

export function createApi(config: ServiceConfig): Api {
  const groups = Object.fromEntries(
    Object.entries(apiCatalogue).map(([name, group]) => [name, bindGroup(config, group)]),
  ) as ApiGroups;
  return {
    ...groups,
    teacherImports: {
      ...groups.teacherImports,
      upload: (upload, file, onProgress) =>
        (config.uploads ?? webUploadRoad(config.fetch))(upload, file, onProgress),
    },
  };
}

export function createWorkspace(config: ServiceConfig): Workspace {
  return bindGroup(config, workspace);
}

export function createMedia(config: ServiceConfig, uploader: Uploader): Media {
  return {
    profile: bindGroup(config, profile),
    gallery: bindGroup(config, gallery),
    uploader,
  };
}
