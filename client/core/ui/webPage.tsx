import { useCallback, useEffect, useRef, useState } from "react";
import { isDemoModeRefusal } from "../host/shell";
import { useI18n } from "../i18n/I18nProvider";

export type WebPageState = "idle" | "opening" | "not_in_demo" | "failed";

export interface WebPageOpener {
  state: WebPageState;
  /** Opens a page of the hosted service; a second press while one opens is ignored. */
  open(path: string): Promise<void>;
}

/**
 * Opening the hosted service's pages (the staff console and its kin) from a button. The demo has
 * no such pages, so there the button says so instead of doing nothing.
 */
export function useWebPage(openWeb: (path: string) => Promise<void>): WebPageOpener {
  const [state, setState] = useState<WebPageState>("idle");
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const open = useCallback(
    async (path: string) => {
      if (running.current) return;
      running.current = true;
      setState("opening");
      let next: WebPageState = "idle";
      try {
        await openWeb(path);
      } catch (reason) {
        next = isDemoModeRefusal(reason) ? "not_in_demo" : "failed";
      }
      running.current = false;
      if (mounted.current) setState(next);
    },
    [openWeb],
  );
  return { state, open };
}

/** The note under a web-page button: the demo's "not here", or a failure to open the browser. */
export function WebPageNotice({ state }: { state: WebPageState }) {
  const { t, errorText } = useI18n();
  if (state === "not_in_demo") {
    return (
      <p className="vx-notice vx-notice--info" role="status" data-testid="web-not-in-demo">
        {t("desktop.common.webNotInDemo")}
      </p>
    );
  }
  if (state === "failed") {
    return (
      <p className="vx-notice vx-notice--danger" role="alert">
        {errorText("INTERNAL_ERROR")}
      </p>
    );
  }
  return null;
}
