import type { Identity } from "../identity/types";
import type { FileSaver } from "./files";
import type { VideoSources } from "./videos";
import type { Shell } from "../host/shell";
import type { Result } from "../result";
import type { Api, Media, Workspace } from "../service";
import type { AppInfo } from "../service/config";
import type { SignInFlow } from "../signin/signInFlow";
import type { KeyValueStore } from "../store";

export type ShellEvent = "update_required" | "unauthenticated";
export type ShellEventListener = (event: ShellEvent) => void;

/** The personas of the demo workspace's sample school. */
export type DemoPersona = "student" | "teacher" | "school_admin";

export interface SchoolLocaleReader {
  /** The school's default language as the school gives it; callers accept only "en" and "mr". */
  get(schoolId: string): Promise<Result<string>>;
}

export interface ImageLoader {
  /** A displayable local address for the image; rejects when it cannot be had. */
  src(url: string): Promise<string>;
  /** Frees what `src` made; addresses it did not make are left alone. */
  release(url: string): void;
}

export type WindowChange = "resized" | "blurred";

export interface AppWindow {
  setFullscreen(on: boolean): Promise<void>;
  isFullscreen(): Promise<boolean>;
  /** Reports size changes and focus loss; the returned function ends both. */
  onChange(listener: (change: WindowChange) => void): () => void;
}

export interface DeepLinks {
  /** The URLs that launched the app; empty when there were none. */
  current(): Promise<string[]>;
  onOpen(listener: (urls: string[]) => void): () => void;
}

export interface Connectivity {
  isOnline(): boolean;
  subscribe(listener: (online: boolean) => void): () => void;
}

export interface LabOutboxEntry {
  schoolId: string;
  attemptId: string;
  membershipId?: string;
  event: { id: string; kind: string; at: string };
}

export interface LabOutbox {
  add(entries: readonly LabOutboxEntry[]): Promise<void>;
  /** Given a membership, only the entries that would go out under it. */
  pending(membershipId?: string | null): Promise<number>;
  /** Starts a delivery pass unless one runs; answers the running pass. `now`: no backoff wait. */
  flush(options?: { now?: boolean }): Promise<void>;
  /** Who is signed in now; entries of another membership wait for their own. */
  setMember(membershipId: string | null): void;
}

/** The one dependency container every screen receives; rebuilt only by a new start. */
export interface AppDeps {
  readonly demo: boolean;
  readonly api: Api;
  readonly workspace: Workspace;
  readonly media: Media;
  readonly schoolLocale: SchoolLocaleReader;
  readonly images: ImageLoader;
  /** Saves exports (class marks, journals) as files the person chooses. */
  readonly files: FileSaver;
  /** Sources for uploaded videos; "unsupported" inside the desktop app. */
  readonly videos: VideoSources;
  readonly store: KeyValueStore;
  readonly newId: () => string;
  readonly labOutbox: LabOutbox;
  readonly identity: Identity;
  readonly shell: Shell;
  readonly window: AppWindow;
  readonly deepLinks: DeepLinks;
  readonly connectivity: Connectivity;
  readonly signIn: SignInFlow;
  readonly app: AppInfo;
  readonly now: () => number;
  readonly onShellEvent: (listener: ShellEventListener) => () => void;
  /** Demo only: signs the demo identity in as that persona; the school stays as it is. */
  readonly choosePersona?: (persona: DemoPersona) => Promise<void>;
}
