import { useEffect, useState } from "react";
import type { Account } from "../service";
import type { FrameDeps } from "./deps";

/** The account's name for the menu, read once per frame; null until it arrives or when it fails. */
export function useAccount(deps: Pick<FrameDeps, "api">): Account | null {
  const [account, setAccount] = useState<Account | null>(null);
  useEffect(() => {
    let live = true;
    deps.api.session.me().then(
      (result) => {
        if (live && result.ok) setAccount(result.value);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [deps]);
  return account;
}
