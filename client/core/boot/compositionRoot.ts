import {
  createHostBinding,
  createHostDeepLinks,
  createHostWindow,
  createShell,
  DEMO_MODE_REFUSAL,
  isInsideHost,
  type HostBinding,
  type HostConfig,
  type Shell,
} from "../host";
import { createIdentityClient } from "../identity";
import { createRelayFetch } from "../net/relayFetch";
import { ok } from "../result";
import {
  createApi,
  createMedia,
  createUploader,
  createWorkspace,
  hostUploadRoad,
  uploaderOver,
  type Api,
} from "../service";
import type { AppInfo, ServiceConfig } from "../service/config";
import { createSealedBoxFactory } from "../signin/sealedBox";
import { cryptoRandom } from "../signin/randomState";
import { createSignInFlow } from "../signin/signInFlow";
import { createClientStore, type KeyValueStore } from "../store";
import type { AppDeps, AppWindow, Connectivity, DeepLinks, SchoolLocaleReader } from "./appDeps";
import { NO_DEVICE_RECORDS, type DeviceRecords } from "./appParts";
import { createConnectivity } from "./connectivity";
import { createShellEventBus } from "./eventBus";
import { createDownloadSaver, createHostSaver } from "./files";
import { createHostImageLoader, createImageLoader } from "./images";
import { newLabEventId } from "./newId";
import { createPageVideos, desktopVideos } from "./videos";
import { appWindowOverHost, createMemoryWindow, deepLinksOverHost, noDeepLinks } from "./windows";
import { DEMO_APP } from "./demoApp";
import { loadDemoModule, type DemoWorkspacePort } from "./demoModule";
import { carriesNoService } from "./hostStart";

export interface CompositionRoot {
  create(): Promise<AppDeps>;
}

/** What the page runs in; tests replace the host with a fake bridge. */
export interface CompositionEnvironment {
  insideHost(): boolean;
  binding(): HostBinding;
  hostWindow(): AppWindow;
  hostDeepLinks(): DeepLinks;
  connectivity(): Connectivity;
  now(): number;
}

export const browserEnvironment: CompositionEnvironment = {
  insideHost: isInsideHost,
  binding: () => createHostBinding(),
  hostWindow: () => appWindowOverHost(createHostWindow()),
  hostDeepLinks: () => deepLinksOverHost(createHostDeepLinks()),
  connectivity: () => createConnectivity(),
  now: () => Date.now(),
};

/** The school's default language as the service keeps it, in the school's settings. */
export function settingsLocale(api: Pick<Api, "schoolAdmin">): SchoolLocaleReader {
  return {
    get: async (schoolId) => {
      const settings = await api.schoolAdmin.settings(schoolId);
      return settings.ok ? ok<string>(settings.value.defaultLocale) : settings;
    },
  };
}

export { DEMO_APP };

function hasService(config: HostConfig): config is HostConfig & {
  apiBaseUrl: string;
  clerkFrontendApi: string;
} {
  return !carriesNoService(config);
}

/**
 * The container over the in-memory demo workspace. The demo is fetched only here, so a build
 * that runs against the service never loads it. host: the binding when the demo runs inside the
 * host, where a blob download has nowhere to go and exports go through its save dialog. store:
 * the store a welcome shown before the workspace existed already wrote to.
 */
export async function createDemoContainer(
  env: CompositionEnvironment,
  app: AppInfo,
  device: DeviceRecords = NO_DEVICE_RECORDS,
  host?: HostBinding,
  store?: KeyValueStore,
): Promise<AppDeps> {
  const { createDemoWorkspace } = await loadDemoModule();
  const connectivity = env.connectivity();
  const demo = createDemoWorkspace({
    now: env.now,
    isOnline: connectivity.isOnline,
    ...(store ? { store } : {}),
  });
  return demoContainerOver(demo, { ...env, connectivity: () => connectivity }, app, device, host);
}

/** The demo container over a workspace already made (tests hand in one they can steer). */
export function demoContainerOver(
  demo: DemoWorkspacePort,
  env: CompositionEnvironment,
  app: AppInfo,
  device: DeviceRecords = NO_DEVICE_RECORDS,
  host?: HostBinding,
): AppDeps {
  const bus = createShellEventBus();
  const connectivity = env.connectivity();
  const config = demo.serviceConfig({
    app,
    onUpdateRequired: () => bus.emit("update_required"),
    onUnauthenticated: () => bus.emit("unauthenticated"),
  });
  const api = createApi(config);
  const shell: Shell = {
    config: async () => ({
      apiBaseUrl: null,
      publishableKey: null,
      clerkFrontendApi: null,
      version: app.version,
      platform: app.platform,
    }),
    // The demo has no hosted pages; it refuses as the host does when it carries no service.
    openWeb: () => Promise.reject(DEMO_MODE_REFUSAL),
  };
  const schoolLocale = demo.schoolLocale(api);
  const newId = () => newLabEventId();
  return {
    demo: true,
    api,
    workspace: createWorkspace(config),
    // Uploads, images and videos of the demo's storage stay in the page with the demo service.
    media: createMedia(config, createUploader(config.fetch)),
    schoolLocale: { get: (schoolId) => schoolLocale.get(schoolId) },
    images: createImageLoader((url) => config.fetch(url)),
    files: host ? createHostSaver(host) : createDownloadSaver(),
    videos: host ? desktopVideos : createPageVideos((url) => config.fetch(url)),
    store: demo.store,
    newId,
    labOutbox: device.createLabOutbox({
      labEvents: api.labEvents,
      store: demo.store,
      now: env.now,
      newId,
    }),
    identity: demo.identity,
    shell,
    window: createMemoryWindow(),
    deepLinks: noDeepLinks,
    connectivity,
    signIn: createSignInFlow({
      shell,
      boxes: createSealedBoxFactory(),
      identity: demo.identity,
      random: cryptoRandom,
      now: env.now,
    }),
    app,
    now: env.now,
    onShellEvent: bus.subscribe,
    choosePersona: (persona) => demo.choosePersona(persona),
  };
}

function createRealContainer(
  env: CompositionEnvironment,
  binding: HostBinding,
  shell: Shell,
  host: HostConfig & { apiBaseUrl: string; clerkFrontendApi: string },
  device: DeviceRecords,
): AppDeps {
  const bus = createShellEventBus();
  const store = createClientStore(binding);
  const fetch = createRelayFetch((request) => binding.netFetch(request));
  const identity = createIdentityClient({
    frontendApi: host.clerkFrontendApi,
    fetch,
    store,
    now: env.now,
  });
  const app: AppInfo = { platform: host.platform, version: host.version };
  // Storage is reached through the host's file commands: the page's policy admits no connection.
  const uploads = hostUploadRoad(binding);
  const config: ServiceConfig = {
    baseUrl: host.apiBaseUrl,
    tokens: identity.tokens,
    app,
    fetch,
    onUpdateRequired: () => bus.emit("update_required"),
    onUnauthenticated: () => bus.emit("unauthenticated"),
    uploads,
  };
  const api = createApi(config);
  const newId = () => newLabEventId();
  return {
    demo: false,
    api,
    workspace: createWorkspace(config),
    media: createMedia(config, uploaderOver(uploads)),
    schoolLocale: settingsLocale(api),
    images: createHostImageLoader(binding),
    files: createHostSaver(binding),
    videos: desktopVideos,
    store,
    newId,
    labOutbox: device.createLabOutbox({ labEvents: api.labEvents, store, now: env.now, newId }),
    identity,
    shell,
    window: env.hostWindow(),
    deepLinks: env.hostDeepLinks(),
    connectivity: env.connectivity(),
    signIn: createSignInFlow({
      shell,
      boxes: createSealedBoxFactory(),
      identity,
      random: cryptoRandom,
      now: env.now,
    }),
    app,
    now: env.now,
    onShellEvent: bus.subscribe,
  };
}

/**
 * `device` is the roles' answer for what they keep on this device (the lab outbox among it);
 * `demoStore` the store of a demo whose welcome came before its workspace.
 */
export function createCompositionRoot(
  env: CompositionEnvironment = browserEnvironment,
  device: DeviceRecords = NO_DEVICE_RECORDS,
  demoStore?: KeyValueStore,
): CompositionRoot {
  return {
    async create() {
      if (!env.insideHost()) {
        return createDemoContainer(env, DEMO_APP, device, undefined, demoStore);
      }
      const binding = env.binding();
      const shell = createShell(binding);
      const host = await shell.config();
      // Inside the host the demo still speaks as this machine's client, so headers, shortcut
      // labels and the title-bar rule match it.
      if (!hasService(host)) {
        return createDemoContainer(
          env,
          { platform: host.platform, version: host.version },
          device,
          binding,
          demoStore,
        );
      }
      return createRealContainer(env, binding, shell, host, device);
    },
  };
}
