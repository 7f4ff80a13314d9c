/** The deep links of `AppDeps`: those that launched the app, and later ones as they come. */
export interface DeepLinkSource {
  current(): Promise<string[]>;
  onOpen(listener: (urls: string[]) => void): () => void;
}

export interface LaunchLinkGate {
  /** The launch links the first time it is asked, and nothing after that. */
  take(source: DeepLinkSource): Promise<string[]>;
}

// The host keeps answering the launch links for the life of the process, so without this every
// return to the welcome screen would replay the link that started the app.
export function createLaunchLinkGate(): LaunchLinkGate {
  let taken = false;
  return {
    async take(source) {
      if (taken) return [];
      taken = true;
      try {
        return await source.current();
      } catch {
        return [];
      }
    },
  };
}

export const processLaunchLinks: LaunchLinkGate = createLaunchLinkGate();
