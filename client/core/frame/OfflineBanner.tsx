import { createContext, useContext, useSyncExternalStore } from "react";
import type { ReactNode } from "react";
import type { Connectivity } from "../boot/appDeps";
import { useI18n } from "../i18n/I18nProvider";
import type { WriteHealth } from "../store/keyValueStore";
import { useOnline } from "../ui/useOnline";

interface BannerProps {
  connectivity: Connectivity;
  /** Where writes to this computer report whether they land; the banner never promises more. */
  writeHealth?: WriteHealth;
}

const never = () => () => undefined;
const keeping = () => false;

function useWritesFailing(health: WriteHealth | undefined): boolean {
  // The built welcome is drawn before any write: nothing has failed yet.
  return useSyncExternalStore(health?.subscribe ?? never, health?.failing ?? keeping, keeping);
}

export function OfflineBanner({ connectivity, writeHealth }: BannerProps) {
  const { t } = useI18n();
  const online = useOnline(connectivity);
  const notKept = useWritesFailing(writeHealth);
  if (online) return null;
  return (
    <div
      className={`vx-notice vx-notice--${notKept ? "danger" : "warning"} vx-offline-banner`}
      role={notKept ? "alert" : "status"}
      data-testid="offline-banner"
    >
      {t(notKept ? "desktop.common.offlineBannerNotKept" : "desktop.common.offlineBanner")}
    </div>
  );
}

const BannerShown = createContext(false);

/**
 * The banner above its children. Nested uses show one banner: the session root can put it above
 * every state while the frame still brings its own when rendered alone.
 */
export function WithOfflineBanner({
  connectivity,
  writeHealth,
  children,
}: BannerProps & { children?: ReactNode }) {
  const shownAbove = useContext(BannerShown);
  if (shownAbove) return <>{children}</>;
  return (
    <BannerShown.Provider value={true}>
      <OfflineBanner connectivity={connectivity} writeHealth={writeHealth} />
      {children}
    </BannerShown.Provider>
  );
}
