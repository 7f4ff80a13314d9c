import type { Connectivity, ImageLoader } from "../boot/appDeps";
import type { Api, AppInfo, Media } from "../service";

/** What the frame takes from the container; the whole `AppDeps` fits. */
export interface FrameDeps {
  readonly demo: boolean;
  readonly app: AppInfo;
  readonly api: {
    readonly session: Pick<Api["session"], "me">;
    readonly notifications: Pick<Api["notifications"], "list">;
  };
  readonly media: { readonly profile: Pick<Media["profile"], "get"> };
  readonly images: ImageLoader;
  readonly connectivity: Connectivity;
  readonly now: () => number;
}
