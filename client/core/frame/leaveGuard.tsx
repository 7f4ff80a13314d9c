import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { ConfirmDialog } from "../ui/ConfirmDialog";

interface LeaveRegistry {
  set(owner: object, message: string | null): void;
}

const LeaveGuardContext = createContext<LeaveRegistry | null>(null);

/**
 * Asks before the frame leaves this screen (another route, another school, sign-out) while
 * `message` is not null; the message says what would be lost.
 */
export function useLeaveGuard(message: string | null): void {
  const registry = useContext(LeaveGuardContext);
  const [owner] = useState(() => ({}));
  useEffect(() => {
    registry?.set(owner, message);
    return () => registry?.set(owner, null);
  }, [registry, owner, message]);
  useEffect(() => {
    if (message === null) return;
    // Closing the window or reloading the page would lose the same things.
    const onUnload = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener("beforeunload", onUnload);
    return () => window.removeEventListener("beforeunload", onUnload);
  }, [message]);
}

export interface LeaveGuards {
  /** Runs `leave` at once, or after the user confirms while a screen asks to be kept. */
  guard(leave: () => void): void;
  /** The frame's part: publishes the registry and shows the question. */
  wrap(children: ReactNode): ReactNode;
}

export function useLeaveGuards(): LeaveGuards {
  const { t } = useI18n();
  const messages = useRef(new Map<object, string>());
  const [asking, setAsking] = useState<{ message: string; leave: () => void } | null>(null);

  const registry = useMemo<LeaveRegistry>(
    () => ({
      set(owner, message) {
        if (message === null) messages.current.delete(owner);
        else messages.current.set(owner, message);
      },
    }),
    [],
  );

  const guard = useCallback((leave: () => void) => {
    const message = [...messages.current.values()][0];
    if (message === undefined) leave();
    else setAsking({ message, leave });
  }, []);

  const wrap = (children: ReactNode) => (
    <LeaveGuardContext.Provider value={registry}>
      {children}
      {asking ? (
        <ConfirmDialog
          testId="leave-confirm"
          title={t("desktop.leave.title")}
          body={asking.message}
          confirmLabel={t("desktop.leave.confirm")}
          destructive
          onConfirm={() => {
            setAsking(null);
            asking.leave();
          }}
          onCancel={() => setAsking(null)}
        />
      ) : null}
    </LeaveGuardContext.Provider>
  );

  return { guard, wrap };
}
